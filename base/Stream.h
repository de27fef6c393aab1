#pragma once
// Byte streams as the original's base library has them: a stream reads from its current
// position; a memory stream keeps its whole content in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace base {

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads at most buffer.size() bytes into `buffer`; returns how many were read (0 at the end).
  virtual size_t Read(std::span<uint8_t> buffer) = 0;
};

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  size_t Read(std::span<uint8_t> buffer) override;
  // Writes at the current position, growing the content as needed.
  void Write(std::span<const uint8_t> bytes);

  // The whole content, whatever the position.
  std::vector<uint8_t> ToArray() const { return m_bytes; }
  size_t Length() const { return m_bytes.size(); }
  size_t Position() const { return m_position; }
  // Past the end is allowed: reads then give 0 and a write fills the gap with zeros.
  void SetPosition(size_t position) { m_position = position; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};

}  // namespace base
