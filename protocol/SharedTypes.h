#pragma once
// The small shared types of messages and around them: the owned-item record with its
// conversion to and from the database's item row, the integer grid vector and its bounding box,
// the text digest and the purchase helper, and the shared module's generic helpers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Enum.h"
#include "base/Event.h"
#include "base/Failure.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "staticdb/Records.h"

namespace MMO::Common {

// An owned vehicle, weapon or cosmetic item of an account.
struct SItemInfo {
  int32_t m_vehicleId = 0;
  int8_t m_upgradeArmor = 0;
  int8_t m_upgradeTower = 0;
  int8_t m_upgradeGun = 0;
  int8_t m_upgradeTrack = 0;
  int8_t m_upgradeEngine = 0;
  int32_t m_weaponId = 0;
  int32_t m_customItemId = 0;
  int32_t m_count = 0;
  int32_t m_skinId = 0;

  SItemInfo() = default;
  // The values stored in the row's cells, whatever their null flags say (the upgrade levels
  // narrowed to 8 bits). A missing cell throws base::NullReference.
  explicit SItemInfo(const ::StaticData::item& row);

  // A new row: `id` as given; vehicle, weapon, custom item and skin marked empty when negative;
  // the upgrade levels and the count always valued; storage_id left without a cell.
  base::Ptr<::StaticData::item> ToDbItem(int32_t id) const;

  friend bool operator==(const SItemInfo&, const SItemInfo&) = default;

  BASE_MEMBERS(SItemInfo, m_vehicleId, m_upgradeArmor, m_upgradeTower, m_upgradeGun, m_upgradeTrack,
               m_upgradeEngine, m_weaponId, m_customItemId, m_count, m_skinId)
};

// A cell index of the shared hex grid.
class Vector {
 public:
  constexpr Vector() = default;
  constexpr Vector(int32_t x, int32_t y, int32_t z) : m_x(x), m_y(y), m_z(z) {}

  constexpr int32_t X() const { return m_x; }
  constexpr void SetX(int32_t v) { m_x = v; }
  constexpr int32_t Y() const { return m_y; }
  constexpr void SetY(int32_t v) { m_y = v; }
  constexpr int32_t Z() const { return m_z; }
  constexpr void SetZ(int32_t v) { m_z = v; }

  // Componentwise, wrapping on overflow as the peers' unchecked arithmetic does.
  Vector operator+(const Vector& o) const;
  Vector operator-(const Vector& o) const;
  Vector operator-() const;
  Vector operator*(int32_t f) const;
  // Truncating toward zero; throws ArgumentError for a divisor of 0.
  Vector operator/(int32_t d) const;
  friend constexpr bool operator==(const Vector&, const Vector&) = default;
  bool Equals(const Vector& o) const { return *this == o; }
  int32_t GetHashCode() const { return m_x ^ m_y ^ m_z; }

  static Vector Max(const Vector& a, const Vector& b);
  static Vector Min(const Vector& a, const Vector& b);
  double GetMagnitude() const;
  // "MMO.Common.Vector(X,Y,Z)".
  std::string ToString() const;

  BASE_MEMBER_LIST(Vector, BASE_PROPERTY(X, X, SetX), BASE_PROPERTY(Y, Y, SetY),
                   BASE_PROPERTY(Z, Z, SetZ))

 private:
  int32_t m_x = 0, m_y = 0, m_z = 0;
};

class BoundingBox {
 public:
  BoundingBox() = default;
  BoundingBox(const Vector& max, const Vector& min) : m_max(max), m_min(min) {}

  const Vector& Max() const { return m_max; }
  void SetMax(const Vector& v) { m_max = v; }
  const Vector& Min() const { return m_min; }
  void SetMin(const Vector& v) { m_min = v; }

  // The componentwise maximum and minimum of the points; ArgumentError ("points") for no array
  // or an empty one.
  static BoundingBox CreateFromPoints(const base::Ptr<std::vector<Vector>>& points);
  // The four corners at Min.Z: (Min.X, Min.Y), (Max.X, Min.Y), (Min.X, Max.Y), (Max.X, Max.Y).
  std::vector<Vector> GetCorners2D() const;
  // Those four at Min.Z, then the same four at Max.Z.
  std::vector<Vector> GetCorners3D() const;
  bool IsValid() const;
  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
  bool Equals(const BoundingBox& o) const { return *this == o; }
  int32_t GetHashCode() const;

  BASE_MEMBER_LIST(BoundingBox, BASE_PROPERTY(Max, Max, SetMax), BASE_PROPERTY(Min, Min, SetMin))

 private:
  Vector m_max;
  Vector m_min;
};

class Constants {};

BASE_ENUM(EGameServerSate, int32_t, IDLE = 0, WAIT_PLAYERS = 1, REDY_TO_START_GAME = 2, GAME = 3,
          GAME_FINISHED = 4)
BASE_ENUM(ERewardType, int32_t, eGAME_RESULT = 0, eGAME_RESULT_WITH_ADS_BONUS = 1)
BASE_ENUM(EItemBulletProp, int32_t, BULLET_ID = 0, CASTER = 1, WEAPON_ID = 2, SLOT = 3, TARGET = 4)
BASE_ENUM(OperationEnvData, uint8_t, OperationId = 254)

// Named types that can be made by their short names; each type registers itself for the
// factory type it belongs to.
template <class T>
class ObjectsFactory {
 public:
  // Registers U under its short type name; throws ArgumentError for a name taken already.
  template <class U>
  static void Register() {
    static_assert(std::is_base_of_v<T, U>, "a factory type makes only its own kind");
    Table().Add(std::string(base::TypeOfName<U>()),
                Entry{&base::TypeOf<U>(), [] { return base::Ptr<T>(base::New<U>()); }});
  }
  // The registered type of that name, or null.
  static const base::TypeDesc* Find(const std::string& strTypeName) {
    const Entry* e = Table().find(strTypeName);
    return e ? e->type : nullptr;
  }
  // A new default-made instance of the registered type, or null when the name is unknown.
  static base::Ptr<T> Produce(const std::string& strTypeName) {
    const Entry* e = Table().find(strTypeName);
    return e ? e->make() : base::Ptr<T>();
  }

 private:
  struct Entry {
    const base::TypeDesc* type;
    base::Ptr<T> (*make)();
  };
  static base::OrderedMap<std::string, Entry>& Table() {
    static base::OrderedMap<std::string, Entry> table;
    return table;
  }
};

namespace Utils {

class String {
 public:
  // The MD5 digest of the UTF-8 bytes of `source` in lower-case hexadecimal (32 characters).
  static std::string Hash(std::string_view source);
};

class Shop {
 public:
  // The soft-currency pack (500, 1200, 2500, 6500 or 14000, tried in that order) whose digest
  // of the token followed by the amount equals `hash`; 0 when none does.
  static int32_t GetMoneyFromHash(std::string_view token, std::string_view hash);
};

// A value whose listeners are called with the new value on every write.
template <class T>
class PropValue {
 public:
  using Token = typename base::Event<T>::Token;

  PropValue() = default;
  explicit PropValue(T value) : m_value(std::move(value)) {}

  const T& Value() const { return m_value; }
  void SetValue(T value) {
    m_value = std::move(value);
    m_listeners.Raise(m_value);
  }
  Token AddListener(std::function<void(T)> action) { return m_listeners.Add(std::move(action)); }
  // With bInitCall, the listener is also called once with the current value.
  Token AddListener(std::function<void(T)> action, bool bInitCall) {
    Token t = m_listeners.Add(action);
    if (bInitCall) action(m_value);
    return t;
  }
  bool RemoveListener(Token token) { return m_listeners.Remove(token); }

 private:
  T m_value{};
  base::Event<T> m_listeners;
};

}  // namespace Utils

}  // namespace MMO::Common
