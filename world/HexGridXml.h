#pragma once
// The hex grid's level file: an XML document with the root GridXml (attributes m_iWidth,
// m_iHeight, m_fRadius) and the child m_arCells holding one CellXml (attributes t and h) per
// cell, row by row with the column running fastest.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Hex {

struct CellXml {
  int32_t t = 0;   // the cell's EType
  float h = 0.0f;  // the cell's height above the grid's origin
};

struct GridXml {
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  float m_fRadius = 0.0f;
  std::vector<CellXml> m_arCells;

  // Reads a document. Attributes may come in any order, a missing one reads 0, other attributes
  // and elements are ignored. Throws base::DecodeError naming `fileName` and the reason for
  // unreadable XML, a malformed number, a width or height below 1, a radius that is not finite
  // or not above 0, or a cell count other than width x height.
  static GridXml Parse(std::string_view text, const std::string& fileName);
  // The document: XML declaration, UTF-8, indented, attributes in the order above, floats in
  // their shortest round-trip form ("INF", "-INF" and "NaN" for the non-finite ones).
  std::string ToText() const;
  // Throws base::DecodeError naming `fileName` unless the sizes are as Parse requires.
  void Validate(const std::string& fileName) const;
};

}  // namespace Hex
