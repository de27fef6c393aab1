#pragma once
// Checks shared by the catalogue tests: member-by-member comparison of polymorphic records and
// the end-of-body rule for bodies cut at every length.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "base/Type.h"

namespace protocol_test {

// The whole object behind a base reference.
inline const void* Whole(const base::Object& o) {
  return dynamic_cast<const void*>(&o);
}

inline bool SameRecord(const base::Object& a, const base::Object& b) {
  if (&a.GetType() != &b.GetType()) return false;
  return base::DeepEquals(a.GetType(), Whole(a), Whole(b));
}

// Decodes `body` as a record of `type`; null when the decoder threw base::DecodeError. Any other
// exception fails the test.
using Decoder = std::function<std::shared_ptr<const base::Object>(std::span<const uint8_t>)>;

// Cuts `full` (the encoding of `original`) at every length. Each cut either fails with
// base::DecodeError or decodes to a record whose members are the original's up to one member,
// which may be partly read, and the constructor defaults after it.
inline void ExpectCutsKeepPrefix(const std::string& name, const base::Object& original,
                                 const std::vector<uint8_t>& full, const Decoder& decode) {
  const base::TypeDesc& type = original.GetType();
  std::shared_ptr<void> fresh = type.makeShared();
  ASSERT_TRUE(fresh) << name;
  const void* defaults = fresh.get();
  const void* orig = Whole(original);
  for (size_t len = 0; len <= full.size(); ++len) {
    std::span<const uint8_t> cut(full.data(), len);
    std::shared_ptr<const base::Object> got;
    try {
      got = decode(cut);
    } catch (const base::DecodeError& e) {
      if (len == full.size()) ADD_FAILURE() << name << " whole body: " << e.what();
      continue;
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << " cut at " << len << " threw " << base::DemangledName(typeid(e))
                    << ": " << e.what();
      continue;
    }
    ASSERT_TRUE(got) << name << " cut at " << len;
    ASSERT_EQ(&got->GetType(), &type) << name;
    const void* dec = Whole(*got);
    bool diverged = false;
    for (const base::Member& m : type.Members()) {
      if (!m.IsField()) continue;
      void* d = m.address(const_cast<void*>(dec));
      void* o = m.address(const_cast<void*>(orig));
      void* z = m.address(const_cast<void*>(defaults));
      if (diverged) {
        EXPECT_TRUE(base::DeepEquals(m.Type(), d, z))
            << name << " cut at " << len << ": " << m.name << " is not its default";
      } else if (!base::DeepEquals(m.Type(), d, o)) {
        diverged = true;
      }
    }
    if (len == full.size()) {
      EXPECT_FALSE(diverged) << name << " whole body";
    }
  }
}

}  // namespace protocol_test
