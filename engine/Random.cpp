/*
 * Serves random draws and GUIDs through one process-wide source that can be swapped. The static
 * calls forward to the installed source, which starts as a seeded xorshift generator, so equal
 * seeds and equal call orders give equal results. Ranges and seeded GUIDs are built on that
 * generator's 32-bit steps; the system variant differs in its seed and in where its GUID bytes
 * come from.
 */
#include "engine/Random.h"

#include <random>

namespace engine {

namespace {

std::shared_ptr<RandomSource>& Installed() {
  static std::shared_ptr<RandomSource> source = std::make_shared<SeededRandom>();
  return source;
}

}  // namespace

float Random::value() {
  return Installed()->Value();
}
int Random::Range(int min, int maxExclusive) {
  return Installed()->Range(min, maxExclusive);
}
float Random::Range(float min, float max) {
  return Installed()->Range(min, max);
}
std::string Random::NewGuid() {
  return Installed()->NewGuid();
}

void Random::Install(std::shared_ptr<RandomSource> source) {
  // A null source installs a fresh default, so Current can dereference without a check and the
  // draws restart from the default seed.
  Installed() = source ? std::move(source) : std::make_shared<SeededRandom>();
}

RandomSource& Random::Current() {
  return *Installed();
}

SeededRandom::SeededRandom(uint32_t seed) {
  // The same seeding as the engine's generator: each word from the previous one.
  m_x = seed;
  m_y = m_x * 1812433253u + 1u;
  m_z = m_y * 1812433253u + 1u;
  m_w = m_z * 1812433253u + 1u;
}

uint32_t SeededRandom::NextUInt32() {
  uint32_t t = m_x ^ (m_x << 11);
  m_x = m_y;
  m_y = m_z;
  m_z = m_w;
  m_w = m_w ^ (m_w >> 19) ^ t ^ (t >> 8);
  return m_w;
}

float SeededRandom::Value() {
  // Keeps 23 bits and divides by 2^23 - 1, so a draw of 0x7FFFFF gives exactly 1.0.
  return static_cast<float>(NextUInt32() & 0x7FFFFFu) / 8388607.0f;
}

int SeededRandom::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Subtracts in 64 bits because the distance can exceed int: from -2000000000 to 2000000000 the
  // span is 4000000000, which still fits uint32_t.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(static_cast<int64_t>(min) + NextUInt32() % span);
}

float SeededRandom::Range(float min, float max) {
  float t = Value();
  return min + (max - min) * t;
}

std::string SeededRandom::NewGuid() {
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = NextUInt32();
    // Low byte first: 0x11223344 becomes 44 33 22 11.
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return FormatGuid(bytes);
}

SystemRandom::SystemRandom() : m_gen(std::random_device{}()) {}

std::string SystemRandom::NewGuid() {
  std::random_device device;
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = device();
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return FormatGuid(bytes);
}

std::string FormatGuid(const uint8_t (&in)[16]) {
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) b[i] = in[i];
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

}  // namespace engine
