#pragma once
// The per-mode rule views' fixture: a fresh engine with the battle assets and avatar views, a
// battle client whose listener is the battle context (its avatar items get their views through
// the factory, as in a match), and recording stand-ins for the HUD root, the two markers and
// the cross-fade.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/Template.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/Game.h"
#include "game/Player.h"
#include "world/GameRules.h"
#include "world/RuleMarkers.h"

namespace worldtest {

// Notes "SetTeamScores:<mine>:<enemy>" and "SetRoundTimer:<t>" into `trace`.
class RecordingHud : public engine::MonoBehaviour, public UI::IBattleUi {
 public:
  std::vector<std::string>* trace = nullptr;
  void SetRoundTimer(int32_t t) override { Note("SetRoundTimer:" + std::to_string(t)); }
  void SetTeamScores(int32_t mine, int32_t enemy) override {
    Note("SetTeamScores:" + std::to_string(mine) + ":" + std::to_string(enemy));
  }
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>&) override {}
  void OnLocalHit(int32_t, const engine::RaycastHit&, const engine::Vector3&) override {}

 private:
  void Note(const std::string& s) {
    if (trace) trace->push_back(s);
  }
};

class RecordingFlagMarker : public Rules::ITeamFlagMarker {
 public:
  BASE_DERIVED_MEMBERS(RecordingFlagMarker, Rules::ITeamFlagMarker)
  engine::Ref<World::Objects::TeamFlag> flag;
  int inits = 0;
  void Init(const engine::Ref<World::Objects::TeamFlag>& f) override {
    flag = f;
    ++inits;
  }
};

class RecordingPointMarker : public Rules::IDominationPointMarker {
 public:
  BASE_DERIVED_MEMBERS(RecordingPointMarker, Rules::IDominationPointMarker)
  engine::Ref<MMO::Server::World::Objects::DominationPoint> point;
  void SetDominationPoint(
      const engine::Ref<MMO::Server::World::Objects::DominationPoint>& p) override {
    point = p;
  }
};

// Keeps each cross-fade's times and its onDelay step, which the test runs when it likes.
class RecordingFade : public Rules::IFadeCanvas {
 public:
  BASE_DERIVED_MEMBERS(RecordingFade, Rules::IFadeCanvas)
  struct Call {
    float inTime, delay, outTime;
    std::function<void()> onDelay;
  };
  std::vector<Call> calls;
  void CrossFade(float inTime, float delay, float outTime, std::function<void()> onDelay) override {
    calls.push_back({inTime, delay, outTime, std::move(onDelay)});
  }
};

class RuleViewsTest : public ::testing::Test {
 protected:
  RuleViewsTest();
  ~RuleViewsTest() override;

  // A view of type V on a new object "Rules" with a recording HUD root; it starts (and
  // registers) at the next frame.
  template <class V>
  engine::Ref<V> MakeView() {
    auto view = engine::GameObject::Create("Rules")->AddComponent<V>();
    auto hud = engine::GameObject::Create("Canvas")->AddComponent<RecordingHud>();
    hud->trace = &trace;
    view->m_canvas = engine::Ref<UI::IBattleUi>(hud.get());
    return view;
  }

  // The client's own avatar, added to the battle client (the battle context makes its
  // "Player_Module" view, which announces itself to the registered rule view).
  base::Ptr<MyItem> AddLocal(int32_t id);
  // Another player's avatar (a "ForeignPlayer" view), or a bot with `ai`.
  base::Ptr<AvatarItem> AddForeign(int32_t id,
                                   MMO::Common::EAiType ai = MMO::Common::EAiType::None);
  // A full property set: vehicle, team, health and the given extras.
  void SetProperties(Item& item, int32_t team, const MMO::Common::PropertyTable& extra = {});
  void Change(Item& item, const std::string& name, const MMO::Common::PropertyValue& value);
  // The item's scene view, none without one.
  static engine::Ref<LevelObjects::ItemView> ViewOf(const Item& item);
  static engine::Ref<LevelObjects::Player> PlayerOf(const Item& item);
  // A template whose root carries a component of type T.
  template <class T>
  static engine::Ref<engine::Template> TemplateWith(const std::string& name) {
    return engine::Template::Create(name, [](engine::GameObject& root) { root.AddComponent<T>(); });
  }

  static constexpr int32_t kVehicle = 18;

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<NetGame> net;
  std::vector<std::string> trace;
  int32_t revision = 0;
};

MMO::Common::PropertyTable Props(
    std::initializer_list<std::pair<const char*, MMO::Common::PropertyValue>> values);

}  // namespace worldtest
