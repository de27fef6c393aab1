#pragma once
// The client halves of the player's name, the chat, the friends and the squad. Apart from the
// removal of a friend they change nothing in the account model: the screens read the answers,
// and the account server reports lasting changes through its events.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/ops/OperationSupport.h"
#include "protocol/ops/OpCodes.h"
#include "protocol/ops/SocialOps.h"

namespace Reseption::Operations {

class Cl2Rc_TryChangeName : public MMO::Common::Cl2Rc_TryChangeName {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryChangeName> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString name, FinishCallback callback);
};

class Cl2Rc_ChatState : public MMO::Common::Cl2Rc_ChatState {
 public:
  class Handler : public PlainHandler<MMO::Common::Cl2Rc_ChatState> {};
  // Carries the id of the last message the current account stored for the channel (0 without
  // one); `lastMessageId` is not used.
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t channelId, MMO::Common::EChatSatet state,
                                        int32_t lastMessageId, FinishCallback callback);
};

class Cl2Rc_ChatMessage : public MMO::Common::Cl2Rc_ChatMessage {
 public:
  class Handler : public PlainHandler<MMO::Common::Cl2Rc_ChatMessage> {};
  // The longest text a message carries, in UTF-16 units; a longer one is cut.
  static constexpr size_t kMaxLength = 250;

  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t channelId,
                                        MMO::Common::EChatMessageType type,
                                        const base::NullableString& message,
                                        FinishCallback callback);
};

class Cl2Rc_ChatBan : public MMO::Common::Cl2Rc_ChatBan {
 public:
  class Handler : public PlainHandler<MMO::Common::Cl2Rc_ChatBan> {};
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t channelId, base::NullableString userName,
                                        base::NullableString message, int32_t hours, int32_t accId,
                                        FinishCallback callback);
};

class Cl2Rc_FindFriend : public MMO::Common::Cl2Rc_FindFriend {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_FindFriend> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, base::NullableString name, FinishCallback callback);
};

class Cl2Rc_GetUserInfo : public MMO::Common::Cl2Rc_GetUserInfo {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GetUserInfo> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t accId, FinishCallback callback);
};

class Cl2Rc_TryAddFriend : public MMO::Common::Cl2Rc_TryAddFriend {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryAddFriend> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t id, FinishCallback callback);
};

// Accepts the friend request of the player.
class Cl2Rc_AddFriendSuccess : public MMO::Common::Cl2Rc_AddFriendSuccess {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_AddFriendSuccess> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t id, FinishCallback callback);
};

class Cl2Rc_DeleteFriend : public MMO::Common::Cl2Rc_DeleteFriend {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_DeleteFriend> {
   public:
    using RcHandler::RcHandler;
    // On success the friend leaves the current account's list.
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t friendId, FinishCallback callback);
};

// Invites the player into the squad.
class Cl2Rc_TryAddToGroup : public MMO::Common::Cl2Rc_TryAddToGroup {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_TryAddToGroup> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t id, FinishCallback callback);
};

// Accepts the squad invitation of the player.
class Cl2Rc_AddToGroupSuccess : public MMO::Common::Cl2Rc_AddToGroupSuccess {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_AddToGroupSuccess> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, int32_t id, FinishCallback callback);
};

class Cl2Rc_GroupAction : public MMO::Common::Cl2Rc_GroupAction {
 public:
  class Handler : public RcHandler<MMO::Common::Cl2Rc_GroupAction> {
   public:
    using RcHandler::RcHandler;
  };
  static base::Ptr<Handler> SendRequest(Rc& rc, MMO::Common::EGroupAction action,
                                        FinishCallback callback);
};

}  // namespace Reseption::Operations
