/*
 * Links a bot's view to the server's AI events. Start finds the owning view, registers there and
 * subscribes to its avatar item; each event then passes through OnAiChangeState, which stores the
 * values and calls the hooks derived bots override. Those hooks answer through SendRequest, which
 * quotes the last stored message id. Update lets the derived class act first and then feeds the
 * target distance to the animator, and OnDestroy undoes the registration and the subscription.
 */
#include "world/AiControll.h"

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "game/ForeignPlayer.h"
#include "game/ItemUserData.h"
#include "game/TankView.h"

namespace LevelObjects::AI {

using engine::Vector3;
using MMO::Common::EItemType;

const int AiControll::PORT_OnNextNavPoint = engine::Animator::StringToHash("OnNextNavPoint");
const int AiControll::PORT_Break = engine::Animator::StringToHash("Break");
const int AiControll::PORT_Distance2Target = engine::Animator::StringToHash("Distance2Target");
const int AiControll::PORT_HaveTarget = engine::Animator::StringToHash("HaveTarget");
const int AiControll::PORT_Death = engine::Animator::StringToHash("Death");

namespace {

Vector3 ToVector(const Mathv::Vec3& v) {
  return Vector3(v.x, v.y, v.z);
}

}  // namespace

AiControll::AiControll() = default;

AiControll::~AiControll() = default;

bool AiControll::RequestLoock(const Vector3&) {
  return false;
}

void AiControll::Start() {
  m_owner = GetComponentInParent<ForeignPlayer>();
  if (!m_owner) {
    engine::Debug::LogError("AiControll - no avatar view above " + gameObject().name());
    return;
  }
  // Registered before OnStart, so the owner already knows its controller when derived set-up runs.
  m_owner->SetAiControll(engine::Ref<IAiControll>(this));
  OnStart();

  base::Ptr<::Item> item = OwnerItem();
  if (auto avatar = std::dynamic_pointer_cast<AvatarItem>(item.shared())) {
    // The handler goes through a reference and tests it on each call, so an event arriving after
    // the controller is gone does nothing.
    engine::Ref<AiControll> self(this);
    m_aiToken = avatar->onAiChangeState.Add(
        Life(), [self](const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& obj) {
          if (AiControll* controll = self.get()) controll->OnAiChangeState(obj);
        });
    // Held weakly: the subscription does not keep the item alive, and Unsubscribe skips an item
    // that has ended.
    m_subscribed = avatar;
  }
  // A controller that comes with a model made inside the view's full property set starts after
  // that set has been delivered; it takes the values the view already has.
  if (m_owner->m_bInited) OnItemSetProperty();
}

void AiControll::Unsubscribe() {
  if (auto item = m_subscribed.lock()) {
    if (auto avatar = std::dynamic_pointer_cast<AvatarItem>(item))
      avatar->onAiChangeState.Remove(m_aiToken);
  }
  m_subscribed.reset();
  m_aiToken = 0;
}

void AiControll::OnDestroy() {
  Unsubscribe();
  if (ForeignPlayer* owner = m_owner.get()) {
    // A newer controller may have taken this one's place on the owner; only its own registration
    // is cleared.
    if (owner->AiControll.get() == this) owner->SetAiControll({});
  }
}

base::Ptr<::Item> AiControll::OwnerItem() const {
  ForeignPlayer* owner = m_owner.get();
  return owner ? owner->Item() : base::Ptr<::Item>();
}

bool AiControll::InSight(const Vector3& to, float radius, engine::LayerMask mask) const {
  if (!m_owner || Vector3::Distance(m_owner->transform().position(), to) > radius) return false;
  TankView* model = m_owner->View().get();
  if (!model) return false;
  // Sight starts at the first weapon mount, or at the model's origin when the list is empty or its
  // first entry is null.
  const Vector3 eye = !model->m_weaponSlots.empty() && model->m_weaponSlots.front()
                          ? model->m_weaponSlots.front()->transform().position()
                          : model->transform().position();
  // With the eye at (0, 2, 0) and `to` at (0, 0, 10), the ray runs along (0, -1, 10). Its length
  // ends it at the aim point, so obstacles behind the target do not count.
  const Vector3 aim = to + Vector3::up() - eye;
  return !engine::Physics::Raycast(eye, aim.normalized(), aim.magnitude(), mask.value());
}

engine::Ref<ItemView> AiControll::ViewOf(const ::Item& item) {
  const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
  if (!data || !data->transform) return {};
  return data->transform->GetComponent<ItemView>();
}

void AiControll::SendRequest(EAiReqType type, const Vector3& target, int32_t targetItemId,
                             const std::vector<Vector3>* path) {
  base::Ptr<::Item> item = OwnerItem();
  if (!item) return;
  base::Ptr<NetGame> game = NetGame::Instance();
  if (!game) return;
  Operations::Cl2Sv_AiRequest::SendRequest(*game, *item, m_owner->transform().position(), type,
                                           SvMessageId(), target, targetItemId, path);
}

void AiControll::OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& obj) {
  if (!obj) return;
  // Stored first, because the hooks below may send requests that carry this id.
  SetSvMessageId(obj->messageId);

  if (obj->newNavPoint) {
    // Point id and target are set before the hook runs, since an override may plan its way to
    // SvTarget().
    SetCurrentTargetPointId(obj->newNavPoint->navPointId);
    SetSvTarget(obj->newNavPoint->navTargetPoint ? ToVector(*obj->newNavPoint->navTargetPoint)
                                                 : Vector3::zero());
    OnNewNavPoint();
  }

  if (obj->newPath) {
    std::vector<Vector3> path;
    if (obj->newPath->path) {
      // A missing point becomes the zero vector, which keeps the number of points as sent.
      for (const base::Ptr<Mathv::Vec3>& point : *obj->newPath->path)
        path.push_back(point ? ToVector(*point) : Vector3::zero());
    }
    OnNewPath(path);
    // An empty path still reaches the hook but does not trigger the state machine.
    if (engine::Animator* controller = m_controller.get(); controller && !path.empty())
      controller->SetTrigger(PORT_OnNextNavPoint);
  }

  if (obj->newTarget) {
    // A negative id means no target. An id whose item or view cannot be found leaves the present
    // target unchanged.
    if (obj->newTarget->targetItemId < 0) {
      m_activeTarget.reset();
    } else if (base::Ptr<NetGame> game = NetGame::Instance()) {
      base::Ptr<::Item> target;
      if (game->TryGetItem(EItemType::Avatar, obj->newTarget->targetItemId, target) && target) {
        if (engine::Ref<ItemView> view = ViewOf(*target)) m_activeTarget = view;
      }
    }
  }

  // A body that ended before the position leaves the shared zero default (or none): that is no
  // position of the server's, and nothing is corrected.
  const bool hasPosition = obj->svPos && obj->svPos.get() != Mathv::Vec3::ZERO().get();
  if (hasPosition && m_owner) {
    const Vector3 svPos = ToVector(*obj->svPos);
    // Small differences are left alone to avoid visible jumps: a view 4 units off stays, one 6
    // units off is moved.
    if (Vector3::Distance(m_owner->transform().position(), svPos) > kPositionTolerance)
      m_owner->transform().SetPosition(svPos);
  }
}

void AiControll::Update() {
  // Runs before the distance is computed, so a target dropped in this frame already reports
  // kNoTargetDistance.
  OnUpdate();
  if (engine::Animator* controller = m_controller.get()) {
    ItemView* target = m_activeTarget.get();
    controller->SetFloat(
        PORT_Distance2Target,
        target ? Vector3::Distance(target->transform().position(), transform().position())
               : kNoTargetDistance);
  }
}

}  // namespace LevelObjects::AI
