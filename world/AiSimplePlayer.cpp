/*
 * Drives a walking bot by proposing and letting the server decide. A new navigation point makes it
 * plan a path and send the corners, and the path it keeps is the one that comes back through
 * OnNewPath. Each frame OnUpdate checks the active target, gives up an invalid one and looks for
 * another, which becomes active only when the server's event names it. The item's properties
 * supply speed, life state and the npc row that limits whom it may attack.
 */
#include "world/AiSimplePlayer.h"

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/ForeignPlayer.h"
#include "game/Game.h"
#include "game/TankView.h"
#include "staticdb/StaticDb.h"

namespace LevelObjects::AI {

using engine::Vector3;
using MMO::Common::EAiType;
using MMO::Common::EItemStates;
using MMO::Common::EItemType;

namespace {

bool MatchEnded() {
  // Existence is tested first, so Instance() is not called without a game.
  return Core::Game::Exists() && Core::Game::Instance()->IsEnd;
}

}  // namespace

AiSimplePlayer::AiSimplePlayer() = default;

AiSimplePlayer::~AiSimplePlayer() = default;

void AiSimplePlayer::OnStart() {
  // An agent assigned beforehand is kept; the component lookup is only the fallback.
  if (!m_navAgent) m_navAgent = GetComponent<engine::NavMeshAgent>();
}

bool AiSimplePlayer::RequestLoock(const Vector3& point) {
  m_oldTargetPos = point;
  return true;
}

void AiSimplePlayer::OnItemSetProperty() {
  base::Ptr<::Item> item = OwnerItem();
  if (!item) return;
  // The state drives "Death"; one subscription for the item, however many full sets arrive.
  if (m_stateItem.lock() != item.shared()) {
    // The bot now belongs to another item, so the handler on the former one goes before the new
    // one is added.
    if (auto old = m_stateItem.lock()) old->StateChanged.Remove(m_stateToken);
    engine::Ref<AiSimplePlayer> self(this);
    m_stateToken = item->StateChanged.Add(Life(), [self](EItemStates newState, EItemStates) {
      if (AiSimplePlayer* bot = self.get()) bot->OnItemStateChanged(newState);
    });
    m_stateItem = item.shared();
  }
  // The agent moves at half the owner's speed: 6 becomes 3.
  if (engine::NavMeshAgent* agent = m_navAgent.get()) agent->SetSpeed(m_owner->MoveSpeed() * 0.5f);
  // Each full property set also asks the server for a point to walk to.
  RequestNextNavPoint();
  ReadNpcId(item->Property().find("npcid"));
}

void AiSimplePlayer::OnItemPropertyChanged(const std::string& name,
                                           const MMO::Common::PropertyValue& value) {
  if (name == "npcid") ReadNpcId(&value);
}

void AiSimplePlayer::ReadNpcId(const MMO::Common::PropertyValue* value) {
  // Yields null when the property is absent or holds another type; the earlier id and row then
  // stay.
  const auto* id = value ? std::get_if<int32_t>(value) : nullptr;
  if (!id) return;
  m_npcDbId = *id;
  if (m_npcDbId < 0) return;
  // An id the table does not hold leaves the bot without a row.
  base::Ptr<StaticData::npc> row;
  StaticDb::Instance().npc->TryGetValue(m_npcDbId, row);
  // Assigned even when the lookup found nothing, so no row of a former id remains.
  m_npcRecord = row;
}

void AiSimplePlayer::OnItemStateChanged(EItemStates newState) {
  engine::Animator* controller = m_controller.get();
  if (!controller) return;
  // Only these two states touch the flag; any other leaves it as it was.
  if (newState == EItemStates::Death) controller->SetBool(PORT_Death, true);
  if (newState == EItemStates::Idle) controller->SetBool(PORT_Death, false);
}

void AiSimplePlayer::OnDestroy() {
  // Done before the base class clean-up, which knows nothing of this second subscription.
  if (auto item = m_stateItem.lock()) item->StateChanged.Remove(m_stateToken);
  m_stateItem.reset();
  AiControll::OnDestroy();
}

void AiSimplePlayer::RequestNextNavPoint() {
  SendRequest(EAiReqType::eNEED_NEXT_NAV_POINT, Vector3::zero(), -1);
}

void AiSimplePlayer::RequestAttack(bool begin) {
  SendRequest(begin ? EAiReqType::eATTACK_TARGET_BEGIN : EAiReqType::eATTACK_TARGET_END,
              m_owner ? m_owner->transform().position() : Vector3::zero(), -1);
}

// ---- Paths ----

void AiSimplePlayer::OnNewNavPoint() {
  // The old path is dropped first, so the bot has none if planning fails or until the server sends
  // one.
  m_path = {};
  if (!m_owner) return;
  engine::NavMeshPath planned;
  // Without an agent the plan may cross every navigation area.
  const int32_t areas = m_navAgent ? m_navAgent->areaMask() : engine::NavMesh::AllAreas;
  if (!engine::NavMesh::CalculatePath(m_owner->transform().position(), SvTarget(), areas, planned))
    return;
  SendRequest(EAiReqType::eSET_PATH, Vector3::zero(), -1, &planned.corners);
}

void AiSimplePlayer::OnNewPath(const std::vector<Vector3>& path) {
  m_path.clear();
  m_path.insert(m_path.end(), path.begin(), path.end());
}

// ---- Targets ----

bool AiSimplePlayer::IsValidTarget(const ItemView* target) const {
  if (!target || !target->Item() || !m_owner) return false;
  const ::Item& targetItem = *target->Item();
  base::Ptr<::Item> own = OwnerItem();
  if (!own) return false;
  // The cheap tests on team and state come before the ray cast of InSight.
  if (targetItem.Team() == own->Team()) return false;
  if (targetItem.State() != EItemStates::Idle) return false;
  // The minimum applies to targets without an AI type. With a minimum of 50, a target at 40 hp is
  // refused and one at 50 is accepted; a missing hp or minimum does not exclude it.
  if (m_npcRecord && targetItem.AiType() == EAiType::None) {
    const std::optional<int32_t> hp = targetItem.IntProperty("hp");
    const auto& least = m_npcRecord->min_player_hp;
    if (hp && least && !least->IsNull() && *hp < least->Value()) return false;
  }
  return InSight(target->transform().position(), m_attackRadius, m_targetRaycastMask);
}

void AiSimplePlayer::FindNewTarget() {
  const float now = engine::Time::time();
  if (now - m_oldFindTargetTime < kFindTargetInterval) return;
  // Noted before the checks below, so a search that finds nothing also waits out the full
  // interval.
  m_oldFindTargetTime = now;
  base::Ptr<NetGame> game = NetGame::Instance();
  if (!game || !m_owner) return;
  const NetGame::ItemMap* avatars = game->Items().find(EItemType::Avatar);
  if (!avatars) return;
  const Vector3 from = m_owner->transform().position();
  for (const auto& [id, item] : *avatars) {
    if (!item || item->State() != EItemStates::Idle) continue;
    engine::Ref<ItemView> view = ViewOf(*item);
    if (!view) continue;
    // Distance alone rules out far avatars before the full check with its ray cast.
    if (Vector3::Distance(from, view->transform().position()) > m_attackRadius) continue;
    if (view.get() == static_cast<ItemView*>(m_owner.get()) || !IsValidTarget(view.get())) continue;
    // Only proposes the target; m_activeTarget stays empty until OnAiChangeState sets it. The
    // first valid avatar in map order is taken, not the nearest.
    SendRequest(EAiReqType::eNEW_TARGET, Vector3::zero(), item->Id());
    return;
  }
}

void AiSimplePlayer::OnUpdate() {
  if (!m_owner || MatchEnded()) return;
  if (!IsValidTarget(m_activeTarget.get())) {
    // Tells the server of the loss with id -1, once, since the target is cleared right after.
    if (m_activeTarget) SendRequest(EAiReqType::eNEW_TARGET, Vector3::zero(), -1);
    m_activeTarget.reset();
    FindNewTarget();
  }
  // Set after the search, so "HaveTarget" stays false while a proposal awaits its answer.
  if (engine::Animator* controller = m_controller.get())
    controller->SetBool(PORT_HaveTarget, static_cast<bool>(m_activeTarget));
}

}  // namespace LevelObjects::AI
