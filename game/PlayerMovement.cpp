#include "game/PlayerMovement.h"

#include "client/NetGame.h"
#include "engine/Time.h"
#include "game/ItemView.h"

namespace Core {

void PlayerMovement::OnUpdate() {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return;
  UpdateRequests();
  m_serverPos = view->transform().position();
  SetServerRotateTarget(m_requestRotate);
  BaseVehicleMovement::OnUpdate();
}

void PlayerMovement::OnSpawn() {
  m_oldRequestTime = engine::Time::time();
}

void PlayerMovement::UpdateRequests() {
  LevelObjects::ItemView& view = *m_itemView;
  const base::Ptr<::Item>& item = view.Item();
  if (!item) return;
  const float now = engine::Time::time();

  // Move reports: every 0.1 s while alive and free to move, every 0.2 s under network trouble
  // whatever the state. The report carries last frame's trouble flags.
  const float dt = now - m_oldRequestTime;
  const bool alive = item->State() == MMO::Common::EItemStates::Idle;
  if ((dt > 0.1f && alive && IsCanMove()) || (dt > 0.2f && NetworkProblems())) {
    item->RequestMove(dt, view.transform().position(), InSprint() ? 1 : 0);
    m_oldSendingRevisionId = m_requestRevisionId;
    m_oldRequestTime = now;
  }

  // Trouble: more than 20 moves unanswered for more than 2 s.
  base::Ptr<::NetGame> net = item->Game();
  const bool trouble = net->LostMoveFrame > 20 && now - net->MoveSuccessTime > 2.0f;
  SetIsCanMove(!trouble);
  SetNetworkProblems(trouble);

  if (m_requestLoockRevisionId != m_oldSendingLookRevisionId && now - m_oldLookRequest > 0.2f) {
    item->RequestLookToPoint(m_requestLook);
    m_oldSendingLookRevisionId = m_requestLoockRevisionId;
    m_oldLookRequest = now;
  }

  if (m_requestJump) {
    item->RequestJump();
    m_requestJump = false;
  }
}

}  // namespace Core
