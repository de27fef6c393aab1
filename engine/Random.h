#pragma once
// Randomness from an injectable source. The default is a seeded generator (the same draws on
// every run); the app installs one seeded by the operating system, whose GUIDs come straight
// from the operating system's entropy.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // In [0, 1], both ends included.
  virtual float Value() = 0;
  // In [min, maxExclusive); min when maxExclusive <= min.
  virtual int Range(int min, int maxExclusive) = 0;
  // In [min, max].
  virtual float Range(float min, float max) = 0;
  // A version-4 GUID in its 36-character form: lower-case hexadecimal in groups 8-4-4-4-12.
  virtual std::string NewGuid() = 0;
};

class Random {
 public:
  static float value();
  static int Range(int min, int maxExclusive);
  static float Range(float min, float max);
  static std::string NewGuid();

  static void Install(std::shared_ptr<RandomSource> source);  // null: the default
  static RandomSource& Current();
};

// A xorshift128 generator with a fixed seed.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed = 1);
  float Value() override;
  int Range(int min, int maxExclusive) override;
  float Range(float min, float max) override;
  std::string NewGuid() override;
  uint32_t NextUInt32();

 private:
  uint32_t m_x, m_y, m_z, m_w;
};

// Draws from a generator seeded by the operating system; GUIDs from std::random_device.
class SystemRandom : public RandomSource {
 public:
  SystemRandom();
  float Value() override { return m_gen.Value(); }
  int Range(int min, int maxExclusive) override { return m_gen.Range(min, maxExclusive); }
  float Range(float min, float max) override { return m_gen.Range(min, max); }
  std::string NewGuid() override;

 private:
  SeededRandom m_gen;
};

// The text form of 16 bytes made into a version-4 GUID (bits of the version and variant set).
std::string FormatGuid(const uint8_t (&bytes)[16]);

}  // namespace engine
