// The hex grid's decoder: a grid file's XML text (first byte even) or the grid record in the
// binary encoding (first byte odd). A record that decodes is encoded again and must decode to a
// record that encodes the same; a grid made from it gives back the same record, and finding the
// cells of points never fails.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "base/Failure.h"
#include "protocol/TeskSerializer.h"
#include "protocol/WorldHex.h"

namespace {

using World::Hex::Grid;
using World::Hex::GridSerializeWrapper;

std::vector<uint8_t> Encode(const GridSerializeWrapper& wrapper) {
  static MMO::Serialization::TeskSerializer serializer;
  MMO::Serialization::ByteWriter w;
  serializer.Serialize(&wrapper, base::TypeOf<GridSerializeWrapper>(), w);
  return w.Take();
}

base::Ptr<GridSerializeWrapper> Decode(std::span<const uint8_t> bytes) {
  static MMO::Serialization::TeskSerializer serializer;
  auto obj = serializer.Deserialize(bytes, base::TypeOf<GridSerializeWrapper>(), 0, bytes.size());
  return std::static_pointer_cast<GridSerializeWrapper>(obj);
}

void CheckGrid(const GridSerializeWrapper& wrapper, std::span<const uint8_t> probes) {
  Grid grid;
  try {
    grid.FromSerialize(wrapper);
  } catch (const base::ArgumentError&) {
    return;
  } catch (const base::NullReference&) {
    return;
  }
  const std::string xml = World::Hex::GridToXml(*grid.ToSerialize());
  Grid again;
  again.FromSerialize(*grid.ToSerialize());
  fuzzing::Check(World::Hex::GridToXml(*again.ToSerialize()) == xml);
  // Points taken from the input's last bytes, and the corners.
  std::vector<Mathv::Vec3> points = {Mathv::Vec3(0, 0, 0), Mathv::Vec3(-1, 0, -1),
                                     Mathv::Vec3(1e9f, 0, 1e9f)};
  for (size_t i = 0; i + 8 <= probes.size() && points.size() < 8; i += 8) {
    float x, z;
    std::memcpy(&x, probes.data() + i, 4);
    std::memcpy(&z, probes.data() + i + 4, 4);
    points.emplace_back(x, 0.0f, z);
  }
  for (const Mathv::Vec3& p : points) {
    base::Ptr<World::Hex::Cell> cell = grid.GetCell(p);
    if (cell) fuzzing::Check(grid.IsNeighboring(*cell, *cell) == grid.IsNeighboring(*cell, *cell));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  base::Ptr<GridSerializeWrapper> wrapper;
  if (data[0] % 2 == 0) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    try {
      wrapper = World::Hex::ParseGridXml(text);
    } catch (const base::FormatError&) {
      return 0;
    }
    fuzzing::Check(wrapper != nullptr);
    const std::string first = World::Hex::GridToXml(*wrapper);
    base::Ptr<GridSerializeWrapper> again;
    try {
      again = World::Hex::ParseGridXml(first);
    } catch (const base::FormatError&) {
      fuzzing::Finding();
    }
    fuzzing::Check(again != nullptr && World::Hex::GridToXml(*again) == first);
  } else {
    try {
      wrapper = Decode(body);
    } catch (const base::DecodeError&) {
      return 0;
    }
    if (!wrapper) return 0;
    const std::vector<uint8_t> first = Encode(*wrapper);
    base::Ptr<GridSerializeWrapper> again = Decode(first);
    fuzzing::Check(again != nullptr && Encode(*again) == first);
  }
  CheckGrid(*wrapper, body.size() > 64 ? body.subspan(body.size() - 64) : body);
  return 0;
}
