/*
 * Converts the hex grid's level document between XML text and the GridXml struct with pugixml.
 * Parse loads the text, reads the sizes, counts the cells and runs CheckSizes before it builds the
 * list; Validate runs the same check on a struct that is already filled. ToText goes the other way
 * and writes its floats through FloatText, whose non-finite names ParseFloat accepts. Faults found
 * while reading or checking leave through Bad as a base::DecodeError.
 */
#include "world/HexGridXml.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "base/Failure.h"
#include "base/Format.h"

namespace Hex {
namespace {

[[noreturn]] void Bad(const std::string& fileName, const std::string& reason) {
  throw base::DecodeError("Hex grid file " + fileName + ": " + reason);
}

std::string_view TrimXmlSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The invariant integer form: optional sign, decimal digits, no overflow.
bool ParseInt(std::string_view s, int32_t& out) {
  s = TrimXmlSpace(s);
  // from_chars takes a minus but no plus, so a plus is dropped here, and only before a digit: "+5"
  // reads 5, while "+-5" keeps its plus and fails the next test.
  if (s.size() > 1 && s[0] == '+' && IsDigit(s[1])) s.remove_prefix(1);
  if (s.empty() || !(IsDigit(s[0]) || (s[0] == '-' && s.size() > 1 && IsDigit(s[1])))) {
    return false;
  }
  // Comparing the end refuses trailing characters: "12a" stops after 12 and fails. A value outside
  // int32_t, such as 2147483648, comes back as an error code and does not wrap.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// The invariant float form (digits, point, exponent) and the XML names of the non-finite values.
bool ParseFloat(std::string_view s, float& out) {
  s = TrimXmlSpace(s);
  if (s == "INF") {
    out = std::numeric_limits<float>::infinity();
    return true;
  }
  if (s == "-INF") {
    out = -std::numeric_limits<float>::infinity();
    return true;
  }
  if (s == "NaN") {
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (s.size() > 1 && s[0] == '+' && (IsDigit(s[1]) || s[1] == '.')) s.remove_prefix(1);
  // Index of the first character after a minus: 1 for "-2.5", 0 for "2.5". A lone "-" has size 1,
  // not more than lead, and is refused below.
  size_t lead = (!s.empty() && s[0] == '-') ? 1 : 0;
  // from_chars also reads "inf" and "nan" spellings, which are not numbers in this file.
  if (s.size() <= lead || !(IsDigit(s[lead]) || s[lead] == '.')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string FloatText(float v) {
  // These names must stay the exact spellings ParseFloat matches, so that a non-finite cell height
  // survives writing and reading.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  return base::Format("{0:R}", v);
}

int32_t ReadInt(const pugi::xml_node& node, const char* name, const std::string& fileName) {
  pugi::xml_attribute a = node.attribute(name);
  // Only an absent attribute gives 0; one that is present but empty fails in ParseInt. A missing
  // m_iWidth therefore passes here and is refused later by CheckSizes as below 1.
  if (!a) return 0;
  int32_t v = 0;
  if (!ParseInt(a.value(), v)) {
    Bad(fileName, std::string("malformed number \"") + a.value() + "\" in " + name);
  }
  return v;
}

float ReadFloat(const pugi::xml_node& node, const char* name, const std::string& fileName) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return 0.0f;
  float v = 0.0f;
  if (!ParseFloat(a.value(), v)) {
    Bad(fileName, std::string("malformed number \"") + a.value() + "\" in " + name);
  }
  return v;
}

// Throws for the first fault of the sizes and of the cell count.
void CheckSizes(int32_t width, int32_t height, float radius, size_t count,
                const std::string& fileName) {
  if (width < 1) Bad(fileName, "width " + std::to_string(width) + " is below 1");
  if (height < 1) Bad(fileName, "height " + std::to_string(height) + " is below 1");
  if (!std::isfinite(radius) || !(radius > 0.0f)) {
    Bad(fileName, "radius " + FloatText(radius) + " is not a positive number");
  }
  // Widened to 64 bits before multiplying: 65536 x 65536 gives 4294967296, which int32_t could not
  // hold.
  if (static_cast<int64_t>(count) != static_cast<int64_t>(width) * height) {
    Bad(fileName, std::to_string(count) + " cells where " + std::to_string(width) + " x " +
                      std::to_string(height) + " are needed");
  }
}

}  // namespace

void GridXml::Validate(const std::string& fileName) const {
  CheckSizes(m_iWidth, m_iHeight, m_fRadius, m_arCells.size(), fileName);
}

GridXml GridXml::Parse(std::string_view text, const std::string& fileName) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    Bad(fileName, std::string("unreadable XML (") + parsed.description() + " at offset " +
                      std::to_string(parsed.offset) + ")");
  }
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "GridXml") Bad(fileName, "the root element is not GridXml");
  GridXml xml;
  xml.m_iWidth = ReadInt(root, "m_iWidth", fileName);
  xml.m_iHeight = ReadInt(root, "m_iHeight", fileName);
  xml.m_fRadius = ReadFloat(root, "m_fRadius", fileName);
  // Sizes and the count are checked before the cell list is made.
  size_t count = 0;
  // Without m_arCells this is a null node whose child lookups are null too, so the count stays 0
  // and CheckSizes refuses it, since width x height is at least 1 by then.
  pugi::xml_node list = root.child("m_arCells");
  for (pugi::xml_node c = list.child("CellXml"); c; c = c.next_sibling("CellXml")) ++count;
  CheckSizes(xml.m_iWidth, xml.m_iHeight, xml.m_fRadius, count, fileName);
  xml.m_arCells.reserve(count);
  for (pugi::xml_node c = list.child("CellXml"); c; c = c.next_sibling("CellXml")) {
    // Document order is kept, and the position in the list is all that ties an entry to its cell:
    // in a grid 3 wide, entry 4 is column 1 of row 1.
    xml.m_arCells.push_back(CellXml{ReadInt(c, "t", fileName), ReadFloat(c, "h", fileName)});
  }
  return xml;
}

std::string GridXml::ToText() const {
  pugi::xml_document doc;
  // Appended before the root because nodes are saved in document order. With this declaration
  // present, pugixml adds none of its own.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child("GridXml");
  // Numbers go in as finished text, so FloatText alone decides how floats look. pugixml copies the
  // string, so the temporary may end with the statement.
  root.append_attribute("m_iWidth") = std::to_string(m_iWidth).c_str();
  root.append_attribute("m_iHeight") = std::to_string(m_iHeight).c_str();
  root.append_attribute("m_fRadius") = FloatText(m_fRadius).c_str();
  pugi::xml_node list = root.append_child("m_arCells");
  for (const CellXml& c : m_arCells) {
    pugi::xml_node cell = list.append_child("CellXml");
    cell.append_attribute("t") = std::to_string(c.t).c_str();
    cell.append_attribute("h") = FloatText(c.h).c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

}  // namespace Hex
