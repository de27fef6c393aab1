/*
 * Keeps one shared catalogue and finds boxes by a linear scan.
 */
#include "staticdb/assets/BoxInfoDb.h"

#include "staticdb/assets/Catalogue.h"

engine::Ref<BoxInfoDb> BoxInfoDb::s_factory;

engine::Ref<BoxInfoDb> BoxInfoDb::Instance() {
  return StaticAssets::HeldOrLoaded(s_factory, RESOURCE_NAME);
}

std::optional<BoxInfoDb::BoxInfoAsset> BoxInfoDb::GetBox(int32_t boxId) const {
  // The match is copied out, so a caller's changes do not reach `db`.
  for (const BoxInfoAsset& entry : db)
    if (entry.id == boxId) return entry;
  return std::nullopt;
}
