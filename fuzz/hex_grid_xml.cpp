// Reads arbitrary bytes as a hex grid level file. A document that reads is written again, and
// that text must read back to the same grid and write to the same text. Read failures
// (base::DecodeError) are the expected outcome of most inputs; any other exception, a crash, a
// leak or undefined behaviour is a finding.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Failure.h"
#include "world/HexGridXml.h"

namespace {

bool SameBits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const Hex::GridXml& a, const Hex::GridXml& b) {
  if (a.m_iWidth != b.m_iWidth || a.m_iHeight != b.m_iHeight ||
      !SameBits(a.m_fRadius, b.m_fRadius) || a.m_arCells.size() != b.m_arCells.size()) {
    return false;
  }
  for (size_t k = 0; k < a.m_arCells.size(); ++k) {
    if (a.m_arCells[k].t != b.m_arCells[k].t || !SameBits(a.m_arCells[k].h, b.m_arCells[k].h)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Hex::GridXml first;
  try {
    first = Hex::GridXml::Parse(text, "fuzz.xml");
  } catch (const base::DecodeError&) {
    return 0;
  }
  const std::string written = first.ToText();
  Hex::GridXml second = Hex::GridXml::Parse(written, "written.xml");  // must not throw
  if (!Same(first, second)) std::abort();
  if (second.ToText() != written) std::abort();
  return 0;
}
