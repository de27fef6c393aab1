// Rows of `box_drop`: 240 ids (0 to 239) paired with shop boxes. Boxes 2, 3 and 4 take the ids
// listed below; box 1 takes every other id. The rows are stored by box (1, 2, 3, 4), ascending id
// within a box.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

constexpr int32_t kIdCount = 240;

constexpr int32_t kBox2Ids[] = {3,   6,   14,  18,  23,  25,  30,  35,  38,  43,  46,  54,  58,
                                63,  65,  70,  75,  78,  86,  91,  94,  98,  103, 105, 110, 115,
                                118, 123, 126, 134, 138, 143, 145, 150, 155, 163, 166, 171, 174,
                                178, 183, 185, 195, 198, 206, 211, 214, 218, 223, 225, 235, 238};
constexpr int32_t kBox3Ids[] = {11, 83, 131, 203};
constexpr int32_t kBox4Ids[] = {51, 158, 190, 230};

template <size_t N>
bool Contains(const int32_t (&ids)[N], int32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

void AddDrop(Data& db, int32_t id, int32_t boxId) {
  AddRow(*db.box_drop, box_drop{.id = Sql2Cs::Cell(id), .box_id = Sql2Cs::Cell(boxId)});
}

}  // namespace

void Fill_box_drop(Data& db) {
  for (int32_t id = 0; id < kIdCount; ++id) {
    if (!Contains(kBox2Ids, id) && !Contains(kBox3Ids, id) && !Contains(kBox4Ids, id))
      AddDrop(db, id, 1);
  }
  for (int32_t id : kBox2Ids) AddDrop(db, id, 2);
  for (int32_t id : kBox3Ids) AddDrop(db, id, 3);
  for (int32_t id : kBox4Ids) AddDrop(db, id, 4);
}

}  // namespace StaticData
