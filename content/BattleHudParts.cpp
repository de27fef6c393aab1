/*
 * Builds in code the widgets around the local player and ties each component's fields to the
 * images, labels and buttons made for it. AddBattleHudParts does most of the work and needs a
 * finished HUD root, because it reads the in-game panel, the reticle and the big map from it.
 * Small helpers make the plain images, fills and markers, and two builders make the mini-map and
 * the zone radars. The mini-map is also handed to the rule view. The name plate stands apart: it
 * is a template that NamePlateTemplate registers when first asked for.
 */
#include "content/BattleHudParts.h"

#include <string>

#include "content/UiBuild.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "hud/ActivePickUpView.h"
#include "hud/BattleUi.h"
#include "hud/LocalPlayerPanels.h"
#include "hud/LocalPlayerWeaponSlot.h"
#include "hud/MiniMapView.h"
#include "hud/ObjectLable.h"
#include "hud/Radar.h"
#include "hud/RadarObjects.h"
#include "hud/RadarView.h"
#include "hud/Reticle.h"
#include "world/GameRules.h"

namespace content {

namespace {

using engine::Color;
using engine::Rect;
using RT = engine::Ref<engine::RectTransform>;

// Wraps the rect's object in a Ref, since several component fields hold the game object and not
// its rect. The rect must not be empty, as it is dereferenced at once.
engine::Ref<engine::GameObject> Go(const RT& rt) {
  return engine::Ref<engine::GameObject>(&rt->gameObject());
}

// Raycasts are switched off so that an image laid over a button, such as a weapon slot's icon,
// does not take the press meant for the button below it.
engine::Ref<engine::Image> MakeImage(const std::string& name, const RT& parent, const Rect& r,
                                     Color color = Color::white()) {
  auto image = ui::MakeRect(name, parent, r)->gameObject().AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(false);
  return image;
}

// The Filled type lets the owning component show a share of the bar through the fill amount, with
// the rect's size left as built.
engine::Ref<engine::Image> MakeFill(const std::string& name, const RT& parent, const Rect& r,
                                    Color color) {
  auto image = MakeImage(name, parent, r, color);
  image->SetType(engine::Image::Type::Filled);
  return image;
}

// A small square marker of one colour.
engine::Ref<engine::Template> Marker(const std::string& name, Color color, float size) {
  // Colour and size are captured by value, so the builder stays valid after this function has
  // returned.
  return engine::Template::Create(name, [color, size](engine::GameObject& root) {
    engine::RectTransform::Of(root).SetSizeDelta(engine::Vector2(size, size));
    auto image = root.AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
  });
}

// Builds one name plate with three alternative views under "Content": the near view, the far
// friend icon and the far enemy bar. Only the near view starts active, so whoever switches views
// must turn one off as it turns another on, or they overlap.
void BuildPlate(engine::GameObject& root) {
  RT rt(engine::RectTransform::Of(root));
  rt->SetSizeDelta(engine::Vector2(160, 60));
  auto plate = root.AddComponent<UI::ObjectLable>();
  plate->m_canvasGroup = root.AddComponent<engine::CanvasGroup>();
  RT content = ui::MakeRect("Content", rt, Rect(0, 0, 160, 60));
  plate->m_content = Go(content);
  RT nearView = ui::MakeRect("Near", content, Rect(0, 0, 160, 40));
  plate->m_lowDistView = Go(nearView);
  plate->m_name = ui::MakeLabel("Name", nearView, Rect(20, 16, 140, 24));
  // The three bars share one rect and are drawn in the order they are made: the dark back, then
  // the pale old health, then the red current health. The pale bar therefore shows only where the
  // red one has shrunk away from it; making them in another order would hide it.
  plate->m_hp = MakeImage("HpBack", nearView, Rect(20, 4, 120, 8), Color(0, 0, 0, 0.5f));
  plate->m_OldHpProgress = MakeFill("OldHp", nearView, Rect(20, 4, 120, 8), Color(1, 1, 1, 0.8f));
  plate->m_hpProgress = MakeFill("Hp", nearView, Rect(20, 4, 120, 8), Color::red());
  plate->m_levelIconMin = MakeImage("Level", nearView, Rect(0, 4, 16, 16));
  RT farFriend = ui::MakeRect("FarFriend", content, Rect(70, 0, 20, 20));
  plate->m_higthDistView = Go(farFriend);
  plate->m_levelIconMax = MakeImage("Level", farFriend, Rect(0, 0, 20, 20));
  farFriend->gameObject().SetActive(false);
  RT farEnemy = ui::MakeRect("FarEnemy", content, Rect(30, 0, 100, 30));
  plate->m_higthDistViewEnamy = Go(farEnemy);
  plate->m_higthDistViewEnamyName = ui::MakeLabel("Name", farEnemy, Rect(0, 10, 100, 20));
  plate->m_higthDistViewEnamyHp = MakeFill("Hp", farEnemy, Rect(0, 0, 100, 6), Color::red());
  farEnemy->gameObject().SetActive(false);
  plate->m_friendColor = Color(0.2f, 0.9f, 0.2f, 1.0f);
  plate->m_enamyColor = Color(0.9f, 0.2f, 0.2f, 1.0f);
  // The lock image is a child of the mask, so switching the mask off hides both and only the mask
  // has to be toggled.
  plate->m_targetMask = MakeImage("TargetMask", content, Rect(60, 20, 40, 40));
  plate->m_targetMask->gameObject().SetActive(false);
  plate->m_targetLock =
      MakeImage("TargetLock", plate->m_targetMask->rectTransform(), Rect(0, 0, 40, 40));
  plate->m_emojiCloud = MakeImage("EmojiCloud", content, Rect(120, 40, 40, 40));
  // The emoji sits inside its cloud with a margin of 4 on each side (4 + 32 + 4 = 40) and is
  // hidden and shown along with it.
  plate->m_emojiView = MakeImage("Emoji", plate->m_emojiCloud->rectTransform(), Rect(4, 4, 32, 32));
  plate->m_emojiCloud->gameObject().SetActive(false);
  plate->m_squadColor = {MakeImage("SquadMark", nearView, Rect(144, 4, 16, 16))};
}

// Builds the tile mini-map and fills the two lists its view works from. Both are plain lists, so
// the position of an entry is its only key, and reordering them changes what the view gets for an
// index.
void BuildMiniMap(GameRules& rules, const RT& gui) {
  RT rt = ui::MakeRect("MiniMap", gui, Rect(20, 300, 200, 200));
  auto view = rt->gameObject().AddComponent<UI::MiniMap::View>();
  const Color kinds[] = {Color(0.3f, 0.3f, 0.3f, 1), Color(0.9f, 0.9f, 0.2f, 1),
                         Color(1, 1, 1, 1),          Color(0.9f, 0.2f, 0.2f, 1),
                         Color(0.2f, 0.9f, 0.2f, 1), Color(0.2f, 0.6f, 0.9f, 1),
                         Color(0.6f, 0.2f, 0.9f, 1), Color(0.2f, 0.9f, 0.6f, 1)};
  int kind = 0;
  // Eight colours give the markers "MiniMapTile0" to "MiniMapTile7", with the number in the name
  // equal to the index in m_arPrefabs.
  for (const Color& color : kinds)
    view->m_arPrefabs.push_back(Marker("MiniMapTile" + std::to_string(kind++), color, 10));
  // Layers made later are drawn over earlier ones, so players stay visible above bonuses and
  // bonuses above the ground. Each layer is a rect without size at (0, 200), a corner of the 200
  // by 200 panel, so it serves only as an origin for its markers.
  for (const char* layer : {"Ground", "Bonuses", "Players"})
    view->m_layers.push_back(engine::Ref<engine::Transform>(
        ui::MakeRect(layer, rt, Rect(0, 200, 0, 0))->gameObject().transform()));
  rules.m_miniMap = engine::Ref<UI::MiniMap::IView>(view.get());
}

// Builds either zone radar: the small one on the in-game panel or the one on the big map. The flag
// picks the object's name, the mode and the map scale; the structure and the ring material scale
// are the same for both.
engine::Ref<UI::Radar> BuildZoneRadar(const RT& parent, const Rect& r, bool bigMap) {
  RT rt = ui::MakeRect(bigMap ? "ZoneMap" : "ZoneRadar", parent, r);
  auto radar = rt->gameObject().AddComponent<UI::Radar>();
  radar->m_bigMapMode = bigMap;
  radar->m_view = MakeImage("MapImage", rt, Rect(0, 0, r.width, r.height), Color(1, 1, 1, 0.7f));
  RT image = radar->m_view->rectTransform();
  // Each ring gets a material of its own, because the two zones need different circle values at
  // the same time and a shared material would draw both alike. The rings are children of the map
  // image and cover it fully, so they move with it.
  auto ring = [&](const char* name) {
    auto zone = MakeImage(name, image, Rect(0, 0, r.width, r.height));
    zone->SetMaterial(engine::Material::Create(std::string(name) + "Ring", "UI/Ring"));
    return zone;
  };
  radar->m_safeZoneMaterial = ring("SafeZone");
  radar->m_deathZoneMaterial = ring("DeathZone");
  // The zone's object and its ring graphic are the same object under two fields: one is there to
  // switch it, the other to reach its material.
  radar->m_safeZone = radar->m_safeZoneMaterial->gameObject();
  radar->m_deathZone = radar->m_deathZoneMaterial->gameObject();
  radar->m_squadMemberViewPref = Marker("SquadMate", Color::white(), 8);
  radar->m_aerodropViewPref = engine::Template::Create("AirDrop", [](engine::GameObject& root) {
    engine::RectTransform::Of(root).SetSizeDelta(engine::Vector2(12, 12));
    root.AddComponent<engine::Image>()->SetRaycastTarget(false);
    root.AddComponent<UI::RadarAerodrop>();
  });
  radar->m_scaleX = bigMap ? 1.24f : 0.5f;
  radar->m_scaleY = bigMap ? 1.24f : 0.5f;
  radar->m_scale4Materials = 0.002f;
  return radar;
}

}  // namespace

// The registration check makes repeated calls harmless: the first call registers the builder, and
// later ones go straight to the load.
engine::Ref<engine::Template> NamePlateTemplate() {
  if (!engine::Resources::IsRegistered(kNamePlateTemplate))
    engine::Resources::Register(kNamePlateTemplate,
                                [] { return engine::Template::Make("ObjectLable", BuildPlate); });
  return engine::Resources::Load<engine::Template>(kNamePlateTemplate);
}

void AddBattleHudParts(GameRules& rules, const RT& canvas,
                       const engine::Ref<UI::Battle::BattleUi>& root) {
  using EWeaponSlotType = UI::ActivePickUpViewSlot::EWeaponSlotType;
  // The root must be set, but its in-game panel may be missing; the parts then go straight onto
  // the canvas. Those placed under the panel are shown and hidden together with it.
  RT gui = root->m_inGameGui ? RT(engine::RectTransform::Of(*root->m_inGameGui)) : canvas;

  RT hp = ui::MakeRect("HpBar", gui, Rect(20, 20, 300, 40));
  auto hpBar = hp->gameObject().AddComponent<UI::LocalPlayerHpBar>();
  hpBar->m_progress = MakeFill("Fill", hp, Rect(0, 0, 300, 16), Color(0.2f, 0.9f, 0.2f, 1));
  hpBar->m_hpValue = ui::MakeLabel("Value", hp, Rect(0, 16, 300, 24));
  hpBar->m_hpValue->SetSupportRichText(true);

  // One panel per control layout: 0 the touch sticks, 1 the fixed buttons.
  for (int32_t layout = 0; layout < 2; ++layout) {
    // The control panels hang on the canvas and not on the in-game panel, so hiding that panel
    // leaves them alone. Both cover the full 1280 by 720 area, and m_iId is what tells them apart.
    RT panel =
        ui::MakeRect("ControlsPanel" + std::to_string(layout), canvas, Rect(0, 0, 1280, 720));
    panel->gameObject().AddComponent<UI::ControlsPanel>()->m_iId = layout;
  }

  RT sniper = ui::MakeRect("SniperIndicator", gui, Rect(600, 280, 80, 10));
  sniper->gameObject().AddComponent<UI::SniperAutoAttackIndicator>()->m_progress =
      MakeFill("Fill", sniper, Rect(0, 0, 80, 10), Color(1, 0.8f, 0.2f, 1));

  // The reticle was made with the root, and this block only adds the parts it steers; without a
  // reticle the block is skipped.
  if (UI::Battle::Reticle* reticle = root->m_reticle.get()) {
    RT rt(reticle->gameObject().GetComponent<engine::RectTransform>());
    RT frame = ui::MakeRect("Frame", rt, Rect(0, 0, 25, 25));
    MakeImage("Image", frame, Rect(0, 0, 25, 25), Color(1, 1, 1, 0.8f));
    reticle->m_reticle = frame;
    // The delay bar is a child of the reticle and not of the frame, so moving or resizing the
    // frame does not affect it.
    reticle->m_shootDelay = MakeFill("ShootDelay", rt, Rect(0, -10, 50, 4), Color::white());
    reticle->m_canvasGroup = reticle->gameObject().AddComponent<engine::CanvasGroup>();
  }

  // The pick-up row: its offer buttons ask for the primary, pistol and grenade slots.
  RT pickUps = ui::MakeRect("PickUps", gui, Rect(440, 120, 400, 80));
  auto row = pickUps->gameObject().AddComponent<UI::ActivePickUpView>();
  float x = 0.0f;
  for (EWeaponSlotType slot :
       {EWeaponSlotType::AUTO1, EWeaponSlotType::PISTOL, EWeaponSlotType::GRENADE}) {
    auto button = ui::MakeButton("Offer" + std::to_string(static_cast<int32_t>(slot)), pickUps,
                                 Rect(x, 0, 120, 80), "Pick up");
    auto offer = button->gameObject().AddComponent<UI::ActivePickUpViewSlot>();
    // The button's own image doubles as the offer's icon, so no extra image is laid over it.
    offer->m_icon = button->gameObject().GetComponent<engine::Image>();
    offer->m_slotId = slot;
    engine::Ref<UI::ActivePickUpViewSlot> offerRef = offer;
    // The handler holds its own Ref, as the loop's variable is gone by the time of a press, and
    // tests it before the call.
    button->onClick.Add([offerRef] {
      if (offerRef) offerRef->OnPressPickUp();
    });
    // Offers start hidden, so nothing can be picked up through the row until an offer is switched
    // on.
    button->gameObject().SetActive(false);
    row->m_slots.push_back(offer);
    // A step of 140 is the button's 120 plus a gap of 20. The offers start at 0, 140 and 280, and
    // the last ends at 400, exactly the row's width. A fourth would need a wider row.
    x += 140.0f;
  }

  // One slot button per slot type, each with its icon, ammunition text, fill and its own offer.
  float slotX = 0.0f;
  for (EWeaponSlotType type :
       {EWeaponSlotType::AUTO1, EWeaponSlotType::AUTO2, EWeaponSlotType::PISTOL,
        EWeaponSlotType::MELEE, EWeaponSlotType::GRENADE, EWeaponSlotType::ITEM,
        EWeaponSlotType::ARMOR_HEAD, EWeaponSlotType::ARMOR_BODY}) {
    const std::string name = "WeaponSlot" + std::to_string(static_cast<int32_t>(type));
    // Slots are 90 wide and step by 100, so the eight run from x = 340 to 1130 and end before the
    // active slot view at 1160. Inside each, the icon takes 56 of the height and the bullet text
    // the other 14.
    auto button = ui::MakeButton(name, gui, Rect(340 + slotX, 640, 90, 70), "");
    RT rt(button->gameObject().GetComponent<engine::RectTransform>());
    auto slot = button->gameObject().AddComponent<UI::LocalPlayerWeaponSlot>();
    slot->m_weaponSlotType = type;
    slot->m_icon = MakeImage("Icon", rt, Rect(0, 0, 90, 56));
    slot->m_icon_empty = MakeImage("IconEmpty", rt, Rect(0, 0, 90, 56), Color(1, 1, 1, 0.4f));
    // The cooldown fill is made after both icons, so its half-transparent black darkens whichever
    // icon is showing.
    slot->m_cooldown = MakeFill("Cooldown", rt, Rect(0, 0, 90, 56), Color(0, 0, 0, 0.5f));
    slot->m_bulletsCount = ui::MakeLabel("Bullets", rt, Rect(0, 56, 90, 14));
    slot->m_canvasGroup = button->gameObject().AddComponent<engine::CanvasGroup>();
    engine::Ref<UI::LocalPlayerWeaponSlot> slotRef = slot;
    button->onClick.Add([slotRef] {
      if (slotRef) slotRef->OnActivate();
    });
    slotX += 100.0f;
  }

  RT active = ui::MakeRect("ActiveSlot", gui, Rect(1160, 100, 100, 90));
  active->gameObject().AddComponent<UI::LocalPLayerActiveSlotView>()->m_icon =
      MakeImage("Icon", active, Rect(0, 0, 100, 90));

  BuildMiniMap(rules, gui);

  RT proximity = ui::MakeRect("ProximityRadar", gui, Rect(1080, 420, 160, 160));
  auto radarView = proximity->gameObject().AddComponent<UI::MiniMap::RadarView>();
  radarView->m_friendPref = Marker("RadarFriend", Color(0.2f, 0.9f, 0.2f, 1), 6);
  radarView->m_enamyPref = Marker("RadarEnemy", Color(0.9f, 0.2f, 0.2f, 1), 6);
  // The elements' origin is (80, 80), the middle of the 160 by 160 radar, and m_size is the 80
  // units from there to an edge. The two belong together: resize the radar and both must change.
  radarView->m_elementsRoot = engine::Ref<engine::Transform>(
      ui::MakeRect("Elements", proximity, Rect(80, 80, 0, 0))->gameObject().transform());
  radarView->m_size = 80.0f;

  BuildZoneRadar(gui, Rect(1080, 240, 160, 160), false);
  // The big map's radar is built only when the root has a map object; the small one above does not
  // depend on it.
  if (root->m_map)
    BuildZoneRadar(RT(engine::RectTransform::Of(*root->m_map)), Rect(240, 60, 800, 600), true);

  auto radarCamera = engine::GameObject::Create("RadarCamera");
  radarCamera->transform().SetPosition(engine::Vector3(0, 300, 0));
  // A pitch of 90 degrees turns the camera straight down from its height of 300.
  radarCamera->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  auto camera = radarCamera->AddComponent<engine::Camera>();
  // The camera is disabled, so it does not draw the scene on its own each frame over the main
  // camera's picture.
  camera->SetEnabled(false);
  radarCamera->AddComponent<UI::RadarCamera>();
}

}  // namespace content
