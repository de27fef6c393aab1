/*
 * Polls the world and redraws the radar from it. One coroutine builds the squad markers, waits
 * until the rules have a local player, then runs UpdateView on every step. Both OnEnable and the
 * player-connected callback lead to BeginLoop, so whichever comes first starts the loop and the
 * other finds it running. Disabling stops the loop and clears m_inited, so the next enable goes
 * through the whole set-up again. UpdateView turns and shifts the map image first, then places
 * zones, mates and listed radar objects in the image's own coordinates.
 */
#include "hud/Radar.h"

#include "client/NetGame.h"
#include "client/Rc.h"
#include "client/objects/ServerWorldObjects.h"
#include "engine/Find.h"
#include "engine/Material.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/Player.h"
#include "hud/RadarObjects.h"
#include "world/GameRules.h"

namespace UI {

namespace {

engine::Quaternion ScreenTurn(float degrees) {
  return engine::Quaternion::Euler(0.0f, 0.0f, degrees);
}

void SetRing(const engine::Ref<engine::Image>& image, float radius, float second) {
  if (!image || !image->material()) return;
  image->material()->SetFloat(Radar::kRadius, radius);
  image->material()->SetFloat(Radar::kRadiusSecond, second);
}

}  // namespace

void Radar::Start() {
  // The callback may come after the radar is gone, so it holds a Ref and tests it before use.
  engine::Ref<Radar> self(this);
  Core::Game::Instance()->WaitPlayerConnected([self](const base::Ptr<::Item>&) {
    Radar* radar = self.get();
    if (!radar) return;
    if (radar->Shown()) {
      radar->m_inited = true;
      radar->BeginLoop();
    } else {
      // A hidden radar leaves the start to OnEnable, which begins the loop while m_inited is
      // false.
      radar->m_inited = false;
    }
  });
}

void Radar::OnEnable() {
  if (m_bigMapMode || !m_inited) BeginLoop();
}

void Radar::OnDisable() {
  m_inited = false;
  StopCoroutine(m_loop);
}

bool Radar::Shown() const {
  return enabled() && gameObject().activeInHierarchy();
}

void Radar::BeginLoop() {
  if (m_loop.running()) return;
  m_loop = StartCoroutine(RefreshLoop());
}

void Radar::MakeSquadMarkers() {
  // The loop can start many times, so the markers of the previous run go first; otherwise each
  // mate would gain another marker per run.
  for (const SquadMemberInfo& info : m_squad)
    if (info.m_radarView) engine::Object::Destroy(info.m_radarView->gameObject());
  m_squad.clear();
  base::Ptr<Reseption::Rc> rc = Reseption::Rc::Instance();
  if (!rc || !rc->Group || !m_squadMemberViewPref || !m_view) return;
  const std::vector<engine::Color>& colors = LevelObjects::Factory::Instance()->m_squadColors;
  const auto& members = rc->Group->Members();
  // The colour goes by the slot in the whole group, the local player's slot included: with the
  // local player in slot 1 of four, the mates get colours 0, 2 and 3.
  for (size_t i = 0; i < members.size(); ++i) {
    if (!members[i] || members[i]->accountId == rc->AccountId) continue;
    engine::Ref<engine::GameObject> copy = engine::Instantiate(
        m_squadMemberViewPref, engine::Ref<engine::Transform>(m_view->transform()), false);
    SquadMemberInfo info;
    info.m_radarView = copy->GetComponent<engine::Image>();
    info.m_accId = members[i]->accountId;
    if (info.m_radarView && i < colors.size()) info.m_radarView->SetColor(colors[i]);
    // Stays hidden until UpdateView finds the mate's item, as there is no position to show before
    // that.
    copy->SetActive(false);
    m_squad.push_back(info);
  }
}

engine::Routine Radar::RefreshLoop() {
  co_await engine::WaitForSeconds(kFirstWaitSeconds);
  MakeSquadMarkers();
  while (true) {
    auto game = Core::Game::Instance();
    if (game->Rules && game->Rules->LocalPlayer) {
      m_inited = true;
      // Zone and player are looked up once per run of the loop; UpdateView skips the zones if none
      // was found.
      m_zone = engine::FindObjectOfType<MMO::Server::World::Objects::GameZone>();
      m_player = game->Rules->LocalPlayer;
      break;
    }
    co_await engine::WaitForSeconds(kStepSeconds);
  }
  while (true) {
    co_await engine::WaitForSeconds(kStepSeconds);
    // The player is tested on each step, because it can vanish during the wait; the pass is then
    // skipped and the loop goes on.
    if (LevelObjects::Player* player = m_player.get())
      UpdateView(player->transform().position(), player->transform().eulerAngles().y);
  }
}

void Radar::UpdateView(const engine::Vector3& position, float yaw) {
  if (m_view) {
    engine::Transform& image = m_view->transform();
    if (m_bigMapMode) {
      image.SetLocalRotation(ScreenTurn(-180.0f - yaw));
      // World x and z become screen x and y: a player at x 100, z 50 puts the image at 124 - 100 =
      // 24 and 62.
      image.SetLocalPosition(engine::Vector3(position.x * kBigMapScale + kBigMapOffsetX,
                                             position.z * kBigMapScale, 0.0f));
    } else {
      // The same turn is used for the image's rotation and its offset, so the map swings about the
      // parent's origin instead of its own centre.
      const engine::Quaternion turn = ScreenTurn(m_rotationScale + yaw);
      image.SetLocalRotation(turn);
      image.SetLocalPosition(turn *
                             engine::Vector3(position.x * m_scaleX, position.z * m_scaleY, 0.0f));
    }
  }
  // Yaw is left out here because the image already carries it. With m_rotationScale at 180, for
  // example, onMap negates both coordinates, which cancels the image's offset, so a marker at the
  // player's position lands on the parent's origin.
  const engine::Quaternion q = ScreenTurn(m_rotationScale);
  auto onMap = [&](float x, float y) {
    return q * engine::Vector3(x * m_scaleX, y * m_scaleY, 0.0f);
  };
  if (MMO::Server::World::Objects::GameZone* zone = m_zone.get()) {
    if (m_safeZone)
      m_safeZone->transform().SetLocalPosition(onMap(zone->targetCenterX, zone->targetCenterY));
    const float safe = zone->targetRadius * m_scale4Materials;
    SetRing(m_safeZoneMaterial, safe, safe + kSafeRingWidth);
    if (m_deathZone) m_deathZone->transform().SetLocalPosition(onMap(zone->centerX, zone->centerY));
    SetRing(m_deathZoneMaterial, zone->radius * m_scale4Materials, kDeathRingSecond);
  }
  base::Ptr<NetGame> net = NetGame::Instance();
  for (SquadMemberInfo& mate : m_squad) {
    // The lookup by account repeats on each pass until it succeeds; after that the item is kept
    // and no longer looked up.
    if (!mate.m_item) {
      base::Ptr<::Item> item;
      if (!net || !net->TryGetItemByAccId(mate.m_accId, item)) continue;
      mate.m_item = item;
      if (mate.m_radarView) mate.m_radarView->gameObject().SetActive(true);
    }
    if (mate.m_radarView)
      mate.m_radarView->transform().SetLocalPosition(
          onMap(mate.m_item->Position().x, mate.m_item->Position().z));
  }
  auto* rules = dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get());
  if (!rules) return;
  for (const engine::Ref<IRadarObject>& object : rules->m_radarObjects) {
    IRadarObject* radarObject = object.get();
    if (!radarObject) continue;
    engine::Ref<engine::MonoBehaviour> marker = radarObject->GetRadarObjectViewInstance();
    if (!marker &&
        radarObject->GetInstanceTypeName() == UI2::Battle::RadarAerodropSpawner::kTypeName &&
        m_aerodropViewPref && m_view) {
      // The new marker is stored with the spawner, so later passes move it instead of making
      // another.
      marker = engine::Instantiate<RadarAerodrop>(
          m_aerodropViewPref, engine::Ref<engine::Transform>(m_view->transform()), false);
      radarObject->SetRadarObjectViewInstance(marker);
    }
    // Objects of other kinds are placed only if they already have a marker of their own.
    if (!marker) continue;
    const engine::Vector3 at = radarObject->GetPosition();
    marker->transform().SetLocalPosition(onMap(at.x, at.z));
  }
}

}  // namespace UI
