/*
 * Copies bytes between the caller's spans and a vector at one position that reads and writes
 * share.
 */
#include "base/Stream.h"

#include <algorithm>

namespace base {

size_t MemoryStream::Read(std::span<uint8_t> buffer) {
  if (m_position >= m_bytes.size()) return 0;
  size_t n = std::min(buffer.size(), m_bytes.size() - m_position);
  std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position), n, buffer.begin());
  m_position += n;
  return n;
}

void MemoryStream::Write(std::span<const uint8_t> bytes) {
  size_t end = m_position + bytes.size();
  // Grows only past the end, so overwriting earlier bytes keeps those after them.
  if (end > m_bytes.size()) m_bytes.resize(end);
  std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position));
  m_position = end;
}

}  // namespace base
