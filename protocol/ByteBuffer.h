#pragma once
// The serializer's byte streams: a growable output buffer and a bounded input span whose every
// read is checked.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "base/Failure.h"

namespace MMO::Serialization {

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(size_t capacity) { m_buf.resize(capacity); }

  void WriteByte(uint8_t b) {
    if (m_size == m_buf.size()) Grow(1);
    m_buf[m_size++] = b;
  }
  void Write(const void* data, size_t n) {
    if (n == 0) return;
    uint8_t* p = Reserve(n);
    std::memcpy(p, data, n);
    m_size += n;
  }
  // Room for `n` more bytes at the end; the caller writes them and then calls Commit.
  uint8_t* Reserve(size_t n) {
    if (m_buf.size() - m_size < n) Grow(n);
    return m_buf.data() + m_size;
  }
  void Commit(size_t n) { m_size += n; }

  size_t Size() const { return m_size; }
  std::span<const uint8_t> Bytes() const { return std::span<const uint8_t>(m_buf.data(), m_size); }
  // The bytes written; the writer is empty afterwards.
  std::vector<uint8_t> Take() {
    m_buf.resize(m_size);
    m_size = 0;
    return std::move(m_buf);
  }
  void Clear() { m_size = 0; }

 private:
  void Grow(size_t n) {
    size_t want = m_size + n;
    size_t next = m_buf.size() < 64 ? 64 : m_buf.size() * 2;
    m_buf.resize(next < want ? want : next);
  }

  std::vector<uint8_t> m_buf;  // size() is the capacity; m_size bytes are in use
  size_t m_size = 0;
};

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : m_data(bytes.data()), m_end(bytes.size()) {}
  ByteReader(const uint8_t* data, size_t count) : m_data(data), m_end(count) {}

  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_end - m_pos; }
  bool AtEnd() const { return m_pos >= m_end; }

  // One byte; reading past the end is a decoding failure.
  uint8_t ReadByte() {
    if (m_pos >= m_end) ThrowEnd();
    return m_data[m_pos++];
  }
  // Up to `n` bytes (fewer at the end); the run read.
  std::span<const uint8_t> ReadRun(size_t n) {
    size_t take = n < Remaining() ? n : Remaining();
    std::span<const uint8_t> run(m_data + m_pos, take);
    m_pos += take;
    return run;
  }
  // Exactly `n` bytes, or a decoding failure.
  const uint8_t* ReadExact(size_t n) {
    if (Remaining() < n) {
      m_pos = m_end;
      ThrowEnd();
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  // The next byte without consuming it; false at the end.
  bool Peek(uint8_t& b) const {
    if (m_pos >= m_end) return false;
    b = m_data[m_pos];
    return true;
  }

  // Raw access for readers that decode through a local cursor: the next byte, the end of the
  // input, and moving the position to a point between them.
  const uint8_t* Current() const { return m_data + m_pos; }
  const uint8_t* Limit() const { return m_data + m_end; }
  void Advance(const uint8_t* to) { m_pos = static_cast<size_t>(to - m_data); }

  [[noreturn]] static void ThrowEnd() {
    throw base::DecodeError("Unable to read beyond the end of the stream.");
  }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_pos = 0;
  size_t m_end = 0;
};

}  // namespace MMO::Serialization
