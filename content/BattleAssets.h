#pragma once
// The battle assets as the editor made them: the battle context "Game", the object factory
// "ObjectsFactory" with its templates (avatar views, projectiles, the dropped weapon, vehicle
// models, hats and masks, interactor effects), its sprites, sounds and colours, and a weapon
// controller template at each weapon catalogue entry's controller path.

namespace content {

// Needs the asset catalogues registered first (RegisterAssetCatalogues). Registering again
// replaces the factories.
void RegisterBattleAssets();

}  // namespace content
