/*
 * Applies server state to the squad and the box slots and answers questions about them from the
 * local clock. Each server state is stored whole with the running time at which it came, so that a
 * countdown can be worked out later without asking again. Changes to the squad arrive as events
 * and are written into its four fixed slots.
 */
#include "client/AccountModel.h"

#include <utility>

#include "engine/Time.h"
#include "protocol/events/EventEnums.h"
#include "staticdb/StaticDb.h"

namespace Reseption {

using MMO::Common::EGroupStateCommand;

int32_t WholeSecondsSince(float since) {
  const float elapsed = engine::Time::time() - since;
  return static_cast<int32_t>(elapsed);
}

// ---- Group ----

Group::Group(int32_t iAccId, base::NullableString strName) {
  m_arMembers[0] = base::New<MemberInfo>(iAccId, std::move(strName));
}

base::Ptr<Group::MemberInfo> Group::FindMember(int32_t accId) const {
  for (const auto& member : m_arMembers)
    if (member && member->accountId == accId) return member;
  return nullptr;
}

void Group::ProcessRcEvent(const MMO::Common::Rc2Cl_ChangeGroupState& data) {
  switch (static_cast<EGroupStateCommand>(data.m_state)) {
    case EGroupStateCommand::eADD_MEMBER:
      // The first empty slot takes the newcomer, so a place freed by a removal is filled again
      // before later ones. With all four slots taken nothing changes.
      for (auto& slot : m_arMembers) {
        if (slot) continue;
        slot = base::New<MemberInfo>(data.m_accId, data.m_name);
        break;
      }
      break;
    case EGroupStateCommand::eREMOVE_MEMBER:
      for (auto& slot : m_arMembers) {
        if (!slot || slot->accountId != data.m_accId) continue;
        slot = nullptr;
        break;
      }
      break;
    case EGroupStateCommand::eREADY:
      // FindMember returns a pointer to the stored member, so the flag is set in the squad itself;
      // an unknown account id is skipped.
      if (auto member = FindMember(data.m_accId)) member->ready = true;
      break;
    case EGroupStateCommand::eNOT_READY:
      if (auto member = FindMember(data.m_accId)) member->ready = false;
      break;
    default:
      break;
  }
}

// ---- BoxSlots ----

void BoxSlots::SetRcState(const MMO::Common::RcBoxesState& state) {
  m_boxes = {state.m_boxId1, state.m_boxId2, state.m_boxId3, state.m_boxId4};
  OpeningSlotIndex = state.m_openingIndex;
  TimeDiff = state.m_timeToEndOpening;
  ResponceTime = engine::Time::time();
  // Raised last, so listeners read slots and timer values of the same answer.
  onUpdateData.Raise();
}

void BoxSlots::SetBox2Slot(int32_t slotId, int32_t boxId) {
  if (InRange(slotId)) m_boxes[static_cast<size_t>(slotId)] = boxId;
}

int32_t BoxSlots::GetBoxBySlot(int32_t slotId) const {
  if (!InRange(slotId)) return -1;
  const int32_t value = m_boxes[static_cast<size_t>(slotId)];
  // A stored 1007 gives box 7, while 7 and -1 come back as they are.
  return value > kReadyOffset ? value - kReadyOffset : value;
}

bool BoxSlots::IsBoxReady(int32_t slotId) const {
  return InRange(slotId) && m_boxes[static_cast<size_t>(slotId)] > kReadyOffset;
}

int32_t BoxSlots::Sec2Open() const {
  if (!InRange(OpeningSlotIndex)) return -1;
  const auto& box = StaticDb::Instance().box->at(GetBoxBySlot(OpeningSlotIndex));
  // With an open_time of 3600, 600 seconds elapsed at the answer and 30.7 seconds since, the
  // result is 3600 - 600 - 30 = 2970.
  return box->open_time->Value() - TimeDiff - WholeSecondsSince(ResponceTime);
}

// ---- TopPlayers ----

void TopPlayers::OnReciveData(const base::Ptr<MMO::Common::IOperationHandler>&,
                              MMO::Common::EOpRet opRet) {
  if (opRet == MMO::Common::EOpRet::SUCCESS) onUpdateData.Raise();
}

}  // namespace Reseption
