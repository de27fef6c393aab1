/*
 * Describes operations as a class each, with OpType giving the operation's code and the nested
 * Request and Response giving the data sent and answered. A macro in each struct sees just the
 * names passed to it, so a new field has to be declared and also added to that list. The Sv2Rc
 * requests all name their game by m_gameToken, and their responses add no fields of their own.
 * Cmd2Rc_ExecCommand is the exception: it has no game token and answers with a flag and a text.
 */
#pragma once
// Operations that this client never sends: those between the servers and those of the
// administration console.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/OperationData.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

class Sv2Rc_GameResult : public BaseOperation {
 public:
  EType OpType() const override { return EType::Sv2Rc_GameResult; }
  struct Request : OperationData {
    base::NullableString m_gameToken;
    // Null until a GameEnd record is assigned, so code reading the request must check it first.
    base::Ptr<GameEnd> m_gameEnd;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_gameToken, m_gameEnd)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Sv2Rc_BalansingStateChange : public BaseOperation {
 public:
  EType OpType() const override { return EType::Sv2Rc_BalansingStateChange; }
  struct Request : OperationData {
    uint8_t m_newState = 0;  // EBalansingState
    base::NullableString m_gameToken;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_newState, m_gameToken)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cmd2Rc_ExecCommand : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cmd2Rc_ExecCommand; }
  struct Request : OperationData {
    base::NullableString m_command;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_command)
  };
  struct Response : OperationData {
    bool m_bIsCorrect = false;
    base::NullableString m_text;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bIsCorrect, m_text)
  };
};

// Carries the token alone; results travel in Sv2Rc_GameResult and, for one account, in
// Sv2Rc_PlayerGameResult.
class Sv2Rc_GameEnd : public BaseOperation {
 public:
  EType OpType() const override { return EType::Sv2Rc_GameEnd; }
  struct Request : OperationData {
    base::NullableString m_gameToken;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_gameToken)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// One request holds the figures of one account, so covering a game of 10 accounts takes 10
// requests with the same m_gameToken.
class Sv2Rc_PlayerGameResult : public BaseOperation {
 public:
  EType OpType() const override { return EType::Sv2Rc_PlayerGameResult; }
  struct Request : OperationData {
    base::NullableString m_gameToken;
    int32_t m_accountId = 0;
    int32_t m_kills = 0;
    int32_t m_addGolds = 0;
    int32_t m_addMoney = 0;
    int32_t m_addXp = 0;
    int32_t m_place = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_gameToken, m_accountId, m_kills, m_addGolds,
                         m_addMoney, m_addXp, m_place)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

}  // namespace MMO::Common
