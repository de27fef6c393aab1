/*
 * Answers point and neighbour queries on a hexagonal cell grid and converts the grid to and from
 * an XML file. Saving runs from the grid through ToSerialize to a plain wrapper and on through
 * GridToXml to text; loading runs back through ParseGridXml and FromSerialize, which builds new
 * cells. Neighbour searches share GetNeighboringCellsIndex, which knows the shifted odd columns
 * and trims at the borders. Containment tests use a cell's world position, which loading does not
 * set, so the grid's user must set it on the new cells before calling GetCell.
 */
#include "protocol/WorldHex.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "base/Failure.h"
#include "base/Format.h"

namespace World::Hex {

using MMO::Common::Vector;

// ---- Cell ----------------------------------------------------------------------------------

Cell::Cell(const Mathv::Vec3& vPos, float fH, float fV, int32_t x, int32_t y, ECellType type)
    : m_fHorizontal(fH), m_fVertival(fV), m_center(vPos), m_index(x, 0, y), m_type(type) {}

// Taking absolute distances folds the four quadrants around the centre into one, so a single
// linear test covers them all. Points exactly on the edge count as inside, and a NaN coordinate
// yields false because the final comparison fails.
bool Cell::IsInside(const Mathv::Vec3& point) const {
  const float p = std::fabs(point.x - m_worldPos.x);
  const float q = std::fabs(point.z - m_worldPos.z);
  const float twoV = 2.0f * m_fVertival;
  if (q > twoV) return false;
  float area = twoV * m_fHorizontal;
  area = area - p * m_fVertival;
  area = area - q * m_fHorizontal;
  return area >= 0.0f;
}

// Only the type and the height are stored; FromSerialize recomputes the rest of the centre from
// the cell's column and row, and the world position is not kept.
base::Ptr<CellSerializeWrapper> Cell::ToSerialize() const {
  auto w = base::New<CellSerializeWrapper>();
  w->t = static_cast<int32_t>(m_type);
  w->h = m_center.y;
  return w;
}

// ---- Grid ----------------------------------------------------------------------------------

namespace {

// Checks against the real sizes of the stored columns rather than m_width and m_height, which have
// setters of their own and can differ from them. The result refers into the grid and lasts only
// until the cells are replaced.
const base::Ptr<Cell>& CellAt(const CellGrid& cells, int32_t c, int32_t r) {
  if (c < 0 || static_cast<size_t>(c) >= cells.size() || r < 0 ||
      static_cast<size_t>(r) >= cells[static_cast<size_t>(c)].size())
    throw base::IndexOutOfRange();
  return cells[static_cast<size_t>(c)][static_cast<size_t>(r)];
}

// The column or row a coordinate falls in, truncated toward zero; false when it lies outside
// 0 .. count - 1 (or is not a number).
bool TruncatedIndex(float value, int32_t count, int32_t& out) {
  // The negated comparisons also reject NaN, and the range is tested before the cast because
  // converting an out-of-range float to an integer is undefined. A value of -0.5 passes and
  // becomes 0.
  if (!(value > -1.0f) || !(value < static_cast<float>(count))) return false;
  out = static_cast<int32_t>(value);
  return out >= 0 && out < count;
}

}  // namespace

// Odd columns sit half a row further along z, so their side neighbours are in rows y and y + 1,
// while those of even columns are in rows y - 1 and y. Cell (1, 1) gives (0,1), (0,2), (1,0),
// (1,2), (2,1), (2,2); cell (2, 1) gives (1,0), (1,1), (2,0), (2,2), (3,0), (3,1). The order
// matters to callers that take the first match.
std::vector<Vector> Grid::GetNeighboringCellsIndex(int32_t x, int32_t y, int32_t width,
                                                   int32_t height) {
  // 64-bit copies keep the plus and minus one steps from overflowing at the ends of the int32_t
  // range.
  const int64_t cx = x, cy = y;
  const bool odd = x % 2 == 1;
  const int64_t candidates[6][2] = {
      {cx - 1, odd ? cy : cy - 1}, {cx - 1, odd ? cy + 1 : cy}, {cx, cy - 1}, {cx, cy + 1},
      {cx + 1, odd ? cy : cy - 1}, {cx + 1, odd ? cy + 1 : cy}};
  std::vector<Vector> out;
  for (const auto& c : candidates) {
    // Border cells simply get fewer neighbours: (0, 0) in a 3 x 3 grid keeps only (0,1) and (1,0).
    if (c[0] < 0 || c[0] >= width || c[1] < 0 || c[1] >= height) continue;
    out.emplace_back(static_cast<int32_t>(c[0]), 0, static_cast<int32_t>(c[1]));
  }
  return out;
}

std::vector<base::Ptr<Cell>> Grid::GetNeighboringCells(int32_t x, int32_t y,
                                                       const CellFilter& isValidCell) const {
  std::vector<base::Ptr<Cell>> out;
  for (const Vector& idx : GetNeighboringCellsIndex(x, y, m_width, m_height)) {
    const base::Ptr<Cell>& cell = CellAt(m_arCells, idx.X(), idx.Z());
    // An empty filter accepts every neighbour; calling an empty std::function would throw.
    if (!isValidCell || isValidCell(cell)) out.push_back(cell);
  }
  return out;
}

base::Ptr<Cell> Grid::GetNearNeighboringCell(const Mathv::Vec3& point, int32_t x, int32_t y,
                                             const CellFilter& isValidCell) const {
  base::Ptr<Cell> best;
  // A neighbour at this distance or beyond is never chosen, nor is one whose distance is NaN, so
  // the result can be null even when neighbours exist.
  float bestDistance = kFarDistance;
  for (const base::Ptr<Cell>& cell : GetNeighboringCells(x, y, isValidCell)) {
    const float d = Mathv::Vec3::Distance(point, m_pos + cell->Center());
    if (d < bestDistance) {
      bestDistance = d;
      best = cell;
    }
  }
  return best;
}

// Aims at a point one cell size along the direction and takes the neighbour nearest to it. The
// direction is not normalised here, so its length scales the step. At a border the nearest
// remaining neighbour is returned even if it lies another way. The target starts from WorldPos
// while candidates are placed at Pos + Center, so the two must agree.
base::Ptr<Cell> Grid::GetDirectedNeighboringCell(const Cell& source,
                                                 const Mathv::Vec3& direction) const {
  return GetNearNeighboringCell(source.WorldPos() + direction * m_cellSize, source.Index().X(),
                                source.Index().Z(), CellFilter());
}

// Divides the offset from the origin by the column step and the row step to get a first guess,
// then confirms it with IsInside. With a cell size of 2 the steps are 3 and about 3.46, so an
// offset of (4, 5) starts at column 1, row 1. The guess ignores the shift of odd columns and the
// slanted sides, hence the search through the neighbours.
base::Ptr<Cell> Grid::GetCell(const Mathv::Vec3& point) const {
  const float s = m_cellSize;
  int32_t c = 0;
  int32_t r = 0;
  if (!TruncatedIndex((point.x - m_pos.x) / (1.5f * s), m_width, c)) return nullptr;
  if (!TruncatedIndex((point.z - m_pos.z) / (2.0f * kHalfHeight * s), m_height, r)) return nullptr;
  const base::Ptr<Cell>& cell = CellAt(m_arCells, c, r);
  if (cell->IsInside(point)) return cell;
  for (const Vector& idx : GetNeighboringCellsIndex(c, r, m_width, m_height)) {
    const base::Ptr<Cell>& near = CellAt(m_arCells, idx.X(), idx.Z());
    if (near->IsInside(point)) return near;
  }
  return nullptr;
}

// Compares object addresses, not indices, so a cell kept from before a reload is no neighbour of
// anything in the new grid.
bool Grid::IsNeighboring(const Cell& first, const Cell& second) const {
  for (const Vector& idx :
       GetNeighboringCellsIndex(first.Index().X(), first.Index().Z(), m_width, m_height))
    if (CellAt(m_arCells, idx.X(), idx.Z()).get() == &second) return true;
  return false;
}

base::Ptr<GridSerializeWrapper> Grid::ToSerialize() const {
  auto w = base::New<GridSerializeWrapper>();
  w->width = m_width;
  w->height = m_height;
  w->radius = m_cellSize;
  w->cells = MMO::Common::NewList<base::Ptr<CellSerializeWrapper>>();
  // An empty grid still carries an empty list, not a null one, so GridToXml writes its cells
  // element.
  if (m_width <= 0 || m_height <= 0) return w;
  // The product is taken in size_t so that it cannot overflow int32_t. Slots are then filled by
  // index, since the loop runs by column but the file runs by row: with width 3, cell (2, 1) goes
  // to slot 1 * 3 + 2 = 5.
  w->cells->resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
  for (int32_t c = 0; c < m_width; ++c)
    for (int32_t r = 0; r < m_height; ++r)
      (*w->cells)[static_cast<size_t>(r) * static_cast<size_t>(m_width) + static_cast<size_t>(c)] =
          CellAt(m_arCells, c, r)->ToSerialize();
  return w;
}

// Both checks come before the first assignment, so a wrapper they reject leaves the grid
// unchanged. Surplus cells are ignored, and the grid's origin is kept.
void Grid::FromSerialize(const GridSerializeWrapper& wrapper) {
  if (wrapper.width < 0 || wrapper.height < 0)
    throw base::ArgumentError("The grid size is negative.");
  const size_t count = static_cast<size_t>(wrapper.width) * static_cast<size_t>(wrapper.height);
  const auto& cells = *wrapper.cells;
  if (cells.size() < count) throw base::ArgumentError("The grid file has too few cells.");
  m_width = wrapper.width;
  m_height = wrapper.height;
  m_cellSize = wrapper.radius;
  const float s = m_cellSize;
  const float h = kHalfHeight * s;
  const float v = 0.5f * s;
  // A size with no cells makes no columns either, however wide it claims to be.
  CellGrid grid(count == 0 ? 0 : static_cast<size_t>(m_width));
  for (int32_t c = 0; count != 0 && c < m_width; ++c) {
    auto& column = grid[static_cast<size_t>(c)];
    column.resize(static_cast<size_t>(m_height));
    for (int32_t r = 0; r < m_height; ++r) {
      const CellSerializeWrapper& file =
          *cells[static_cast<size_t>(r) * static_cast<size_t>(m_width) + static_cast<size_t>(c)];
      // Columns are 1.5 radii apart and rows two half heights apart. With radius 2, h is about
      // 1.73, so cell (1, 2) lies at x = 3 and z = 6.93 + 1.73 = 8.66.
      const float x = 1.5f * s * static_cast<float>(c);
      float z = 2.0f * h * static_cast<float>(r);
      if (c % 2 == 1) z = z + h;
      column[static_cast<size_t>(r)] =
          base::New<Cell>(Mathv::Vec3(x, file.h, z), h, v, c, r, static_cast<ECellType>(file.t));
    }
  }
  // The old cells stay in place until the whole new set is built; pointers held elsewhere still
  // refer to the old objects.
  m_arCells = std::move(grid);
}

bool Grid::Save(const std::string& file) const {
  // The text is built before the file is opened, so a failure in serialization does not truncate
  // an existing file.
  const std::string text = GridToXml(*ToSerialize());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw base::InvalidOperation("Cannot create the grid file " + file);
  out << text;
  // Closing flushes the buffered data, so a late write error, such as a full disk, shows up only
  // in the check after it.
  out.close();
  if (!out) throw base::InvalidOperation("Cannot write the grid file " + file);
  return true;
}

bool Grid::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw base::InvalidOperation("Cannot open the grid file " + file);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw base::InvalidOperation("Cannot read the grid file " + file);
  // The whole text is parsed before the grid is touched, so malformed XML leaves the current cells
  // alone. An empty file fails in the parser as a missing element.
  FromSerialize(*ParseGridXml(text.str()));
  return true;
}

// ---- XML form ------------------------------------------------------------------------------

namespace {

// Non-finite values get the exact spellings that FloatOf recognises, so they survive a save and
// load.
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  return base::ToText(v);
}

// An element with its child elements in file order. Its text joins all the pieces found between
// children and comments, so 1, a comment and 2 read as 12.
struct XmlNode {
  std::string name;
  std::string text;
  std::vector<XmlNode> children;

  // Returns the first child of that name; later duplicates are ignored. The pointer is valid only
  // while this node lives unchanged.
  const XmlNode* Child(std::string_view n) const {
    for (const XmlNode& c : children)
      if (c.name == n) return &c;
    return nullptr;
  }
};

// A reader of the element structure of a grid file: elements, text, attributes (skipped),
// comments, processing instructions and the five predefined entities.
class XmlReader {
 public:
  explicit XmlReader(std::string_view s) : m_s(s) {}

  XmlNode ReadDocument() {
    SkipMisc();
    XmlNode root = ReadElement(0);
    SkipMisc();
    if (m_i != m_s.size()) Fail("text after the root element");
    return root;
  }

 private:
  // Bounds the recursion of ReadElement. The root is depth 0 and a grid's t and h elements are at
  // depth 3.
  static constexpr int kMaxDepth = 16;

  [[noreturn]] void Fail(const std::string& why) const {
    throw base::FormatError("The grid file is not valid XML: " + why + " at byte " +
                            std::to_string(m_i) + ".");
  }
  bool StartsWith(std::string_view p) const { return m_s.substr(m_i, p.size()) == p; }
  void SkipTo(std::string_view end) {
    size_t at = m_s.find(end, m_i);
    if (at == std::string_view::npos) Fail("unterminated markup");
    m_i = at + end.size();
  }
  void SkipSpace() {
    while (m_i < m_s.size() &&
           (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\r' || m_s[m_i] == '\n'))
      ++m_i;
  }
  void SkipMisc() {
    for (;;) {
      SkipSpace();
      if (StartsWith("\xEF\xBB\xBF")) {
        m_i += 3;
      } else if (StartsWith("<?")) {
        SkipTo("?>");
      } else if (StartsWith("<!--")) {
        // Comments must be tested before the general declaration case, which shares their first
        // two characters and would stop at a > inside the comment.
        SkipTo("-->");
      } else if (StartsWith("<!")) {
        SkipTo(">");
      } else {
        return;
      }
    }
  }
  std::string ReadName() {
    size_t start = m_i;
    while (m_i < m_s.size()) {
      char c = m_s[m_i];
      // Stopping at the slash lets a self-closing tag without a space, such as an empty cells
      // element, yield the bare name.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=')
        break;
      ++m_i;
    }
    if (m_i == start) Fail("an element without a name");
    return std::string(m_s.substr(start, m_i - start));
  }
  void AppendText(std::string& out, std::string_view raw) {
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '&') {
        out += raw[k];
        continue;
      }
      size_t end = raw.find(';', k);
      if (end == std::string_view::npos) Fail("an unterminated entity");
      std::string_view e = raw.substr(k + 1, end - k - 1);
      if (e == "lt")
        out += '<';
      else if (e == "gt")
        out += '>';
      else if (e == "amp")
        out += '&';
      else if (e == "quot")
        out += '"';
      else if (e == "apos")
        out += '\'';
      else
        Fail("an unknown entity");
      // Resumes after the semicolon, so decoded output is not decoded again: &amp;lt; becomes the
      // text &lt;. Numeric references are rejected as unknown entities.
      k = end;
    }
  }
  XmlNode ReadElement(int depth) {
    if (depth > kMaxDepth) Fail("elements nested too deeply");
    if (!StartsWith("<")) Fail("an element expected");
    ++m_i;
    XmlNode node;
    node.name = ReadName();
    // Attributes are skipped, quoted values included.
    for (;;) {
      if (m_i >= m_s.size()) Fail("an unterminated start tag");
      char c = m_s[m_i];
      // Jumps over the whole quoted value so that a > or /> inside it does not end the tag.
      if (c == '"' || c == '\'') {
        size_t end = m_s.find(c, m_i + 1);
        if (end == std::string_view::npos) Fail("an unterminated attribute");
        m_i = end + 1;
      } else if (StartsWith("/>")) {
        m_i += 2;
        return node;
      } else if (c == '>') {
        ++m_i;
        break;
      } else {
        ++m_i;
      }
    }
    for (;;) {
      if (m_i >= m_s.size()) Fail("an unterminated element");
      // The end tag is tested before the general < case, which would otherwise read it as a child
      // element.
      if (StartsWith("</")) {
        m_i += 2;
        if (ReadName() != node.name) Fail("a mismatched end tag");
        SkipSpace();
        if (!StartsWith(">")) Fail("an unterminated end tag");
        ++m_i;
        return node;
      }
      if (StartsWith("<!--")) {
        SkipTo("-->");
      } else if (StartsWith("<?")) {
        SkipTo("?>");
      } else if (StartsWith("<")) {
        node.children.push_back(ReadElement(depth + 1));
      } else {
        size_t end = m_s.find('<', m_i);
        // Text running to the end of the input is consumed here, and the next pass then reports
        // the unterminated element.
        if (end == std::string_view::npos) end = m_s.size();
        AppendText(node.text, m_s.substr(m_i, end - m_i));
        m_i = end;
      }
    }
  }

  // Views the caller's text, which must outlive the reader. The position never exceeds the size,
  // as StartsWith requires: substr throws beyond the end.
  std::string_view m_s;
  size_t m_i = 0;
};

// The result points into the argument, so it must not outlive that string.
std::string_view Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string_view(s).substr(b, e - b + 1);
}

int32_t IntOf(const XmlNode& n) {
  std::string_view t = Trimmed(n.text);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The number must fill the whole trimmed text: 12a, an empty element and a value too large for
  // int32_t are all errors.
  if (ec != std::errc() || end != t.data() + t.size() || t.empty())
    throw base::FormatError("The grid file holds a bad integer in <" + n.name + ">.");
  return v;
}

float FloatOf(const XmlNode& n) {
  std::string_view t = Trimmed(n.text);
  if (t == "INF") return INFINITY;
  if (t == "-INF") return -INFINITY;
  if (t == "NaN") return NAN;
  float v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty())
    throw base::FormatError("The grid file holds a bad number in <" + n.name + ">.");
  return v;
}

}  // namespace

std::string GridToXml(const GridSerializeWrapper& w) {
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GridSerializeWrapper>\n";
  s += "  <width>" + base::ToText(w.width) + "</width>\n";
  s += "  <height>" + base::ToText(w.height) + "</height>\n";
  s += "  <radius>" + FloatText(w.radius) + "</radius>\n";
  // A null list leaves the element out, and ParseGridXml then gives a null list back, so null and
  // empty stay distinct.
  if (w.cells) {
    s += "  <cells>\n";
    for (const auto& cell : *w.cells) {
      s += "    <CellSerializeWrapper>\n";
      s += "      <t>" + base::ToText(cell->t) + "</t>\n";
      s += "      <h>" + FloatText(cell->h) + "</h>\n";
      s += "    </CellSerializeWrapper>\n";
    }
    s += "  </cells>\n";
  }
  s += "</GridSerializeWrapper>\n";
  return s;
}

// Missing elements keep the wrapper's zero defaults and unknown ones are ignored. The number of
// cells is not compared with width and height here; FromSerialize does that.
base::Ptr<GridSerializeWrapper> ParseGridXml(std::string_view text) {
  XmlNode root = XmlReader(text).ReadDocument();
  if (root.name != "GridSerializeWrapper")
    throw base::FormatError("The grid file's root element is <" + root.name + ">.");
  auto w = base::New<GridSerializeWrapper>();
  if (const XmlNode* n = root.Child("width")) w->width = IntOf(*n);
  if (const XmlNode* n = root.Child("height")) w->height = IntOf(*n);
  if (const XmlNode* n = root.Child("radius")) w->radius = FloatOf(*n);
  if (const XmlNode* cells = root.Child("cells")) {
    w->cells = MMO::Common::NewList<base::Ptr<CellSerializeWrapper>>();
    for (const XmlNode& c : cells->children) {
      // A skipped element takes no slot, so the positions of the cells depend only on the order of
      // the CellSerializeWrapper elements.
      if (c.name != "CellSerializeWrapper") continue;
      auto cell = base::New<CellSerializeWrapper>();
      if (const XmlNode* t = c.Child("t")) cell->t = IntOf(*t);
      if (const XmlNode* h = c.Child("h")) cell->h = FloatOf(*h);
      w->cells->push_back(std::move(cell));
    }
  }
  return w;
}

}  // namespace World::Hex
