#include "client/ops/OperationSupport.h"

#include <vector>

#include "base/Failure.h"

namespace Reseption::Operations {

std::string PurchaseDigest(const base::NullableString& token, std::string_view value) {
  std::string text = token.ValueOrEmpty();
  text.append(value);
  return MMO::Common::Utils::String::Hash(text);
}

Rc& CurrentRc() {
  base::Ptr<Rc> rc = Rc::Instance();
  if (!rc) throw base::NullReference("No account client exists");
  return *rc;
}

ItemRow NewRow(int32_t id, int32_t count) {
  auto row = base::New<::StaticData::item>();
  SetCell(row->id, id);
  SetCell(row->upgrade_tower, 0);
  SetCell(row->upgrade_gun, 0);
  SetCell(row->upgrade_armor, 0);
  SetCell(row->upgrade_engine, 0);
  SetCell(row->upgrade_track, 0);
  SetCell(row->count, count);
  return row;
}

Rc::ItemList& OwnedItems(Rc& rc) {
  if (!rc.Items) rc.Items = MMO::Common::NewList<ItemRow>();
  return rc.Items;
}

ItemRow FindRow(const Rc& rc, int32_t id) {
  if (!rc.Items) return {};
  for (const ItemRow& row : *rc.Items)
    if (row && CellIs(row->id, id)) return row;
  return {};
}

void ReplaceItems(Rc& rc,
                  const MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::SItemInfo>>& items) {
  if (!items) return;
  // Converted first: an entry that fails to convert leaves the list as it was.
  std::vector<ItemRow> rows;
  rows.reserve(items->size());
  for (const auto& [id, info] : *items) rows.push_back(info->ToDbItem(id));
  // The list object stays the same, so screens that hold it see the new rows.
  *OwnedItems(rc) = std::move(rows);
}

}  // namespace Reseption::Operations
