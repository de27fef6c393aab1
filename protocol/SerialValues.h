#pragma once
// Value types that have a byte form of their own but no counterpart in base/: a 96-bit scaled
// decimal, a GUID, a version number and a date with its offset from UTC.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/DateTime.h"

namespace MMO::Serialization {

// A decimal number: a 96-bit unsigned integer, a sign and a power-of-ten scale from 0 to 28.
// Equality compares the representation (1.0 and 1.00 differ).
class Decimal {
 public:
  static constexpr uint32_t SignMask = 0x80000000u;
  static constexpr uint32_t ScaleMask = 0x00FF0000u;
  static constexpr int MaxScale = 28;

  constexpr Decimal() = default;
  constexpr Decimal(int64_t value)  // NOLINT: implicit like the original's conversion
      : m_lo(static_cast<uint32_t>(Magnitude(value))),
        m_mid(static_cast<uint32_t>(Magnitude(value) >> 32)),
        m_flags(value < 0 ? SignMask : 0) {}
  // Throws ArgumentOutOfRange for a scale above 28.
  static Decimal FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale);
  // Four 32-bit parts as stored (low, middle, high, flags); false when the flags are not valid.
  static bool TryFromBits(uint32_t lo, uint32_t mid, uint32_t hi, uint32_t flags, Decimal& out);

  constexpr uint32_t Lo() const { return m_lo; }
  constexpr uint32_t Mid() const { return m_mid; }
  constexpr uint32_t Hi() const { return m_hi; }
  constexpr uint32_t Flags() const { return m_flags; }
  constexpr int Scale() const { return static_cast<int>((m_flags & ScaleMask) >> 16); }
  constexpr bool IsNegative() const { return (m_flags & SignMask) != 0; }

  friend constexpr bool operator==(const Decimal&, const Decimal&) = default;

 private:
  static constexpr uint64_t Magnitude(int64_t v) {
    return v < 0 ? ~static_cast<uint64_t>(v) + 1 : static_cast<uint64_t>(v);
  }
  uint32_t m_lo = 0;
  uint32_t m_mid = 0;
  uint32_t m_hi = 0;
  uint32_t m_flags = 0;
};

// A GUID held as its 16 bytes in the standard byte order (the first three groups little-endian).
class Guid {
 public:
  constexpr Guid() = default;
  explicit constexpr Guid(const std::array<uint8_t, 16>& bytes) : m_bytes(bytes) {}
  static constexpr Guid Empty() { return Guid(); }
  // The "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" form, either case; false otherwise.
  static bool TryParse(std::string_view text, Guid& out);

  constexpr const std::array<uint8_t, 16>& ToByteArray() const { return m_bytes; }
  constexpr bool IsEmpty() const { return m_bytes == std::array<uint8_t, 16>{}; }
  // Lower-case "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
  std::string ToString() const;

  friend constexpr bool operator==(const Guid&, const Guid&) = default;

 private:
  std::array<uint8_t, 16> m_bytes{};
};

// A version number of two to four parts; the parts not given are -1.
class Version {
 public:
  constexpr Version() = default;
  constexpr Version(int major, int minor) : m_major(major), m_minor(minor) {}
  constexpr Version(int major, int minor, int build)
      : m_major(major), m_minor(minor), m_build(build) {}
  constexpr Version(int major, int minor, int build, int revision)
      : m_major(major), m_minor(minor), m_build(build), m_revision(revision) {}
  // "major.minor[.build[.revision]]" of non-negative decimal numbers; false otherwise.
  static bool TryParse(std::string_view text, Version& out);

  constexpr int Major() const { return m_major; }
  constexpr int Minor() const { return m_minor; }
  constexpr int Build() const { return m_build; }
  constexpr int Revision() const { return m_revision; }
  std::string ToString() const;

  friend constexpr bool operator==(const Version&, const Version&) = default;

 private:
  int m_major = 0;
  int m_minor = 0;
  int m_build = -1;
  int m_revision = -1;
};

// A local clock time with its offset from UTC (whole minutes, at most 14 hours either way).
class DateTimeOffset {
 public:
  static constexpr int MaxOffsetMinutes = 14 * 60;

  constexpr DateTimeOffset() = default;
  // Throws ArgumentOutOfRange for an offset beyond 14 hours, one that is not whole minutes, or a
  // UTC time outside the date range.
  DateTimeOffset(base::DateTime clock, base::TimeSpan offset);

  // The local clock time (kind unspecified).
  constexpr base::DateTime DateTime() const { return base::DateTime(m_clockTicks); }
  constexpr base::TimeSpan Offset() const {
    return base::TimeSpan(m_offsetMinutes * base::TimeSpan::TicksPerMinute);
  }
  constexpr int16_t OffsetMinutes() const { return m_offsetMinutes; }
  constexpr int64_t UtcTicks() const {
    return m_clockTicks - m_offsetMinutes * base::TimeSpan::TicksPerMinute;
  }

  // Equal when they name the same instant, as in the original.
  friend constexpr bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) {
    return a.UtcTicks() == b.UtcTicks();
  }

 private:
  int64_t m_clockTicks = 0;
  int16_t m_offsetMinutes = 0;
};

}  // namespace MMO::Serialization
