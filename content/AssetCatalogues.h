#pragma once
// The asset catalogues as the editor made them, and the assets their entries name.

namespace content {

// Registers the four catalogues ("Export\Weapons", "Export\WeaponSkins", "Export\Vehicle",
// "Export\BoxInfo") with one entry per weapon, weapon look, vehicle and box id that the game
// shows, and the assets that the entries name: icons, vehicle and hands textures, box pictures,
// weapon look views and their materials. The weapon controllers that the weapon entries name are
// registered with the weapon views. Registering again replaces the factories.
void RegisterAssetCatalogues();

}  // namespace content
