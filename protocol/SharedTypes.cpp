/*
 * Converts owned items to and from database rows, does the arithmetic of integer grid vectors and
 * the boxes built from them, and matches purchase hashes. Vector arithmetic is worked out in 64
 * bits and cut back by Narrow, so overflow wraps instead of being undefined. Boxes are built on
 * Vector's Max and Min. The functions share no mutable state.
 */
#include "protocol/SharedTypes.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Md5.h"

namespace MMO::Common {

namespace {

// Keeps the low 32 bits: 2147483647 + 1 is 2147483648 in 64 bits and comes out as -2147483648.
int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

Sql2Cs::IntColumn Valued(int32_t v) {
  return base::New<Sql2Cs::IntCell>(v, false);
}
// The second argument is the null flag. The negative number stays in the cell, so an SItemInfo
// built from such a row gets it back.
Sql2Cs::IntColumn EmptyWhenNegative(int32_t v) {
  return base::New<Sql2Cs::IntCell>(v, v < 0);
}

}  // namespace

SItemInfo::SItemInfo(const ::StaticData::item& row)
    : m_vehicleId(row.vehicle_id->Value()),
      m_upgradeArmor(static_cast<int8_t>(row.upgrade_armor->Value())),
      m_upgradeTower(static_cast<int8_t>(row.upgrade_tower->Value())),
      m_upgradeGun(static_cast<int8_t>(row.upgrade_gun->Value())),
      m_upgradeTrack(static_cast<int8_t>(row.upgrade_track->Value())),
      m_upgradeEngine(static_cast<int8_t>(row.upgrade_engine->Value())),
      m_weaponId(row.weapon_id->Value()),
      m_customItemId(row.custom_item_id->Value()),
      m_count(row.count->Value()),
      m_skinId(row.skin_id->Value()) {}

base::Ptr<::StaticData::item> SItemInfo::ToDbItem(int32_t id) const {
  auto row = base::New<::StaticData::item>();
  row->id = Valued(id);
  // Zero is not negative: the ids of a default SItemInfo are written as valued cells holding 0.
  row->vehicle_id = EmptyWhenNegative(m_vehicleId);
  row->upgrade_tower = Valued(m_upgradeTower);
  row->upgrade_gun = Valued(m_upgradeGun);
  row->upgrade_armor = Valued(m_upgradeArmor);
  row->upgrade_engine = Valued(m_upgradeEngine);
  row->upgrade_track = Valued(m_upgradeTrack);
  row->weapon_id = EmptyWhenNegative(m_weaponId);
  row->custom_item_id = EmptyWhenNegative(m_customItemId);
  row->count = Valued(m_count);
  row->skin_id = EmptyWhenNegative(m_skinId);
  return row;
}

Vector Vector::operator+(const Vector& o) const {
  return Vector(Narrow(int64_t{m_x} + o.m_x), Narrow(int64_t{m_y} + o.m_y),
                Narrow(int64_t{m_z} + o.m_z));
}

Vector Vector::operator-(const Vector& o) const {
  return Vector(Narrow(int64_t{m_x} - o.m_x), Narrow(int64_t{m_y} - o.m_y),
                Narrow(int64_t{m_z} - o.m_z));
}

// The lowest value has no positive counterpart in 32 bits, so -2147483648 negates to itself.
Vector Vector::operator-() const {
  return Vector(Narrow(-int64_t{m_x}), Narrow(-int64_t{m_y}), Narrow(-int64_t{m_z}));
}

Vector Vector::operator*(int32_t f) const {
  return Vector(Narrow(int64_t{m_x} * f), Narrow(int64_t{m_y} * f), Narrow(int64_t{m_z} * f));
}

Vector Vector::operator/(int32_t d) const {
  if (d == 0) throw base::ArgumentError("Attempted to divide by zero.", "d");
  // Dividing in 64 bits gives -2147483648 / -1 a defined quotient, which then wraps to
  // -2147483648.
  return Vector(Narrow(int64_t{m_x} / d), Narrow(int64_t{m_y} / d), Narrow(int64_t{m_z} / d));
}

// The result may equal neither argument: (1,5,0) and (3,2,0) give (3,5,0).
Vector Vector::Max(const Vector& a, const Vector& b) {
  return Vector(std::max(a.m_x, b.m_x), std::max(a.m_y, b.m_y), std::max(a.m_z, b.m_z));
}

Vector Vector::Min(const Vector& a, const Vector& b) {
  return Vector(std::min(a.m_x, b.m_x), std::min(a.m_y, b.m_y), std::min(a.m_z, b.m_z));
}

double Vector::GetMagnitude() const {
  // Squares are taken in double because they can exceed 32 bits; (3,4,0) gives 5.
  double x = m_x, y = m_y, z = m_z;
  return std::sqrt(x * x + y * y + z * z);
}

std::string Vector::ToString() const {
  return base::Format("{0}({1},{2},{3})", "MMO.Common.Vector", m_x, m_y, m_z);
}

BoundingBox BoundingBox::CreateFromPoints(const base::Ptr<std::vector<Vector>>& points) {
  if (!points) throw base::ArgumentError("Value cannot be null.", "points");
  if (points->empty()) throw base::ArgumentError("The array of points is empty.", "points");
  // Starting from the first point and not from zero keeps the origin out of a box whose points are
  // all negative.
  Vector max = (*points)[0], min = (*points)[0];
  for (const Vector& p : *points) {
    max = Vector::Max(max, p);
    min = Vector::Min(min, p);
  }
  // The constructor takes the maximum first.
  return BoundingBox(max, min);
}

std::vector<Vector> BoundingBox::GetCorners2D() const {
  int32_t z = m_min.Z();
  return {Vector(m_min.X(), m_min.Y(), z), Vector(m_max.X(), m_min.Y(), z),
          Vector(m_min.X(), m_max.Y(), z), Vector(m_max.X(), m_max.Y(), z)};
}

std::vector<Vector> BoundingBox::GetCorners3D() const {
  std::vector<Vector> corners = GetCorners2D();
  // The bound is a fixed 4 because corners grows inside the loop; top is a copy, so a reallocation
  // cannot disturb it.
  for (size_t i = 0; i < 4; ++i) {
    Vector top = corners[i];
    top.SetZ(m_max.Z());
    corners.push_back(top);
  }
  return corners;
}

// Equal bounds pass, so a single point or a flat box is valid.
bool BoundingBox::IsValid() const {
  return m_max.X() >= m_min.X() && m_max.Y() >= m_min.Y() && m_max.Z() >= m_min.Z();
}

int32_t BoundingBox::GetHashCode() const {
  return Narrow(int64_t{m_min.GetHashCode()} + m_max.GetHashCode());
}

namespace Utils {

std::string String::Hash(std::string_view source) {
  return base::Md5Hex(source);
}

int32_t Shop::GetMoneyFromHash(std::string_view token, std::string_view hash) {
  static constexpr int32_t kPacks[] = {500, 1200, 2500, 6500, 14000};
  // A digest cannot be turned back into an amount, so each pack is tried: the token "abc" is
  // hashed as "abc500", then "abc1200" and so on. The comparison is exact, letter case included.
  for (int32_t amount : kPacks) {
    std::string text(token);
    text += std::to_string(amount);
    if (String::Hash(text) == hash) return amount;
  }
  return 0;
}

}  // namespace Utils

}  // namespace MMO::Common
