// Rows of `reward_info`: the rewards of finishing places 1 to 30 and of a kill (id 100), carried
// for the servers.
#include <cstdint>
#include <string>
#include <utility>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Builds `reward_info` from a list of places and one kill reward, both passed through AddReward so
// that the cells are filled in one spot. A place's id and name come from its position in kPlaces,
// so inserting an entry shifts every later place.
struct RewardRow {
  int32_t exp;
  int32_t gold;
  // Nonzero only for places 1 to 5, which hold 3, 2, 1, 1 and 1.
  int32_t money;
  int32_t rating;
};

// Places 1 to 30, in order.
constexpr RewardRow kPlaces[] = {
    {100, 25, 3, 20}, {75, 20, 2, 16}, {60, 15, 1, 14}, {50, 11, 1, 10}, {50, 10, 1, 8},
    {45, 9, 0, 7},    {40, 9, 0, 6},   {37, 8, 0, 5},   {35, 8, 0, 4},   {30, 7, 0, 3},
    {29, 7, 0, 2},    {28, 6, 0, 1},   {27, 6, 0, 1},   {25, 6, 0, 1},   {24, 5, 0, 1},
    {22, 5, 0, 1},    {20, 5, 0, 1},   {15, 5, 0, 1},   {10, 5, 0, 1},   {10, 4, 0, 1},
    {10, 4, 0, 1},    {10, 4, 0, 1},   {8, 4, 0, 1},    {8, 3, 0, 1},    {8, 3, 0, 1},
    {6, 3, 0, 1},     {6, 2, 0, 1},    {5, 2, 0, 1},    {5, 2, 0, 1},    {5, 2, 0, 1},
};
constexpr RewardRow kKill = {25, 10, 0, 2};

// Takes the name by value so that the temporary string built for each place can be moved on into
// its cell.
void AddReward(Data& db, int32_t id, std::string name, const RewardRow& r) {
  using Sql2Cs::Cell;
  AddRow(*db.reward_info, reward_info{
                              .id = Cell(id),
                              .name = Cell(std::move(name)),
                              .exp = Cell(r.exp),
                              .gold = Cell(r.gold),
                              .money = Cell(r.money),
                              .rating = Cell(r.rating),
                          });
}

}  // namespace

void Fill_reward_info(Data& db) {
  int32_t place = 1;
  for (const RewardRow& r : kPlaces) {
    AddReward(db, place, "place " + std::to_string(place), r);
    ++place;
  }
  // Id 100 lies outside the place ids 1 to 30, so the two kinds of reward cannot share an id.
  AddReward(db, 100, "kill player", kKill);
}

}  // namespace StaticData
