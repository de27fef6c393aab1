/*
 * Builds and sends the account client's requests for the player name, chat, friends and squad.
 * Every SendRequest follows one path: create a handler, fill in its request, pass it with the
 * callback to Send and return what Send gives back. The request fields are set before Send
 * receives the handler. Friend removal also has an OnStart here, which applies the server's answer
 * to the friend list of CurrentRc(). Rc::TryBanChat is a shortcut into the chat ban for callers
 * that need no callback.
 */
#include "client/ops/SocialOperations.h"

#include <utility>

#include "base/Text.h"
#include "client/AccountModel.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 13 ----

base::Ptr<Cl2Rc_TryChangeName::Handler> Cl2Rc_TryChangeName::SendRequest(Rc& rc,
                                                                         base::NullableString name,
                                                                         FinishCallback callback) {
  // Handlers derived from RcHandler inherit its constructors and are built with the account; the
  // chat handlers derive from PlainHandler and are built without it.
  auto handler = base::New<Handler>(rc);
  // The name is neither checked nor shortened here, so a null or empty one goes into the request
  // as given.
  handler->Request()->m_name = std::move(name);
  return Send<Cl2Rc_TryChangeName>(rc, handler, std::move(callback));
}

// ---- 18 ----

base::Ptr<Cl2Rc_ChatState::Handler> Cl2Rc_ChatState::SendRequest(Rc& rc, int32_t channelId,
                                                                 MMO::Common::EChatSatet state,
                                                                 int32_t /*lastMessageId*/,
                                                                 FinishCallback callback) {
  auto handler = base::New<Handler>();
  Request& request = *handler->Request();
  request.m_iChatChannelId = channelId;
  request.m_state = static_cast<uint8_t>(state);
  const Rc::ChatList stored = CurrentRc().GetChatMessages(channelId);
  // The null test must come first and the empty test second, because back() on an empty container
  // is undefined. Stored ids 40, 41 and 57 send 57.
  request.m_iMessageId = stored && !stored->empty() ? stored->back().m_iMessageId : 0;
  return Send<Cl2Rc_ChatState>(rc, handler, std::move(callback));
}

// ---- 19 ----

base::Ptr<Cl2Rc_ChatMessage::Handler> Cl2Rc_ChatMessage::SendRequest(
    Rc& rc, int32_t channelId, MMO::Common::EChatMessageType type,
    const base::NullableString& message, FinishCallback callback) {
  auto handler = base::New<Handler>();
  Request& request = *handler->Request();
  request.m_iChannelId = channelId;
  request.m_type = static_cast<uint8_t>(type);
  // Only a text over the limit goes through Utf16Cut: 250 units are sent unchanged, 251 are cut to
  // 250. The HasValue test sends a null message down the other branch, so it is passed on as null
  // and not as an empty string.
  if (message.HasValue() && base::Utf16Length(message.ValueOrEmpty()) > kMaxLength)
    request.m_message = base::Utf16Cut(message.ValueOrEmpty(), kMaxLength);
  else
    request.m_message = message;
  return Send<Cl2Rc_ChatMessage>(rc, handler, std::move(callback));
}

// ---- 20 ----

base::Ptr<Cl2Rc_ChatBan::Handler> Cl2Rc_ChatBan::SendRequest(Rc& rc, int32_t channelId,
                                                             base::NullableString userName,
                                                             base::NullableString message,
                                                             int32_t hours, int32_t accId,
                                                             FinishCallback callback) {
  auto handler = base::New<Handler>();
  Request& request = *handler->Request();
  request.m_iChannelId = channelId;
  // Both strings are by-value parameters, so moving them saves a copy and leaves the caller's own
  // strings alone.
  request.m_userName = std::move(userName);
  request.m_message = std::move(message);
  request.m_iHours = hours;
  request.m_iAccId = accId;
  return Send<Cl2Rc_ChatBan>(rc, handler, std::move(callback));
}

// ---- 21 to 24 ----

base::Ptr<Cl2Rc_FindFriend::Handler> Cl2Rc_FindFriend::SendRequest(Rc& rc,
                                                                   base::NullableString name,
                                                                   FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_name = std::move(name);
  return Send<Cl2Rc_FindFriend>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_GetUserInfo::Handler> Cl2Rc_GetUserInfo::SendRequest(Rc& rc, int32_t accId,
                                                                     FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  // The key is the account id, where Cl2Rc_FindFriend goes by name. This handler has no OnStart of
  // its own, so nothing here copies the answer into the account.
  handler->Request()->m_accId = accId;
  return Send<Cl2Rc_GetUserInfo>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_TryAddFriend::Handler> Cl2Rc_TryAddFriend::SendRequest(Rc& rc, int32_t id,
                                                                       FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_id = id;
  return Send<Cl2Rc_TryAddFriend>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_AddFriendSuccess::Handler> Cl2Rc_AddFriendSuccess::SendRequest(
    Rc& rc, int32_t id, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  // The request has the same shape as that of Cl2Rc_TryAddFriend, a lone m_id, so mixing up the
  // two operations would still compile.
  handler->Request()->m_id = id;
  return Send<Cl2Rc_AddFriendSuccess>(rc, handler, std::move(callback));
}

// ---- 56 ----

EOpRet Cl2Rc_DeleteFriend::Handler::OnStart() {
  const auto& r = *m_response;
  // A refusal returns SUCCESS as well: the return value does not tell whether the friend was
  // removed, m_success does.
  if (!r.m_success) return EOpRet::SUCCESS;
  Rc& rc = CurrentRc();
  if (!rc.Friends) return EOpRet::SUCCESS;
  auto& friends = *rc.Friends;
  // Matches the id in the response, not the one in the request, and skips null entries. Erasing
  // can invalidate the iterator, so the loop has to stop before ++it runs. With friends 5, 9 and
  // 12, an answer for 9 leaves 5 and 12; an unknown id changes nothing.
  for (auto it = friends.begin(); it != friends.end(); ++it) {
    if (*it && (*it)->m_id == r.m_friendId) {
      friends.erase(it);
      break;
    }
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_DeleteFriend::Handler> Cl2Rc_DeleteFriend::SendRequest(Rc& rc, int32_t friendId,
                                                                       FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_friendId = friendId;
  return Send<Cl2Rc_DeleteFriend>(rc, handler, std::move(callback));
}

// ---- 25 to 27 ----

base::Ptr<Cl2Rc_TryAddToGroup::Handler> Cl2Rc_TryAddToGroup::SendRequest(Rc& rc, int32_t id,
                                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_id = id;
  return Send<Cl2Rc_TryAddToGroup>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_AddToGroupSuccess::Handler> Cl2Rc_AddToGroupSuccess::SendRequest(
    Rc& rc, int32_t id, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_id = id;
  return Send<Cl2Rc_AddToGroupSuccess>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_GroupAction::Handler> Cl2Rc_GroupAction::SendRequest(
    Rc& rc, MMO::Common::EGroupAction action, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_action = static_cast<uint8_t>(action);
  return Send<Cl2Rc_GroupAction>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations

// ---- The chat ban of the account client ----

namespace Reseption {

// Sends the ban without a callback and drops the returned handler, so the caller gets no result.
// The channel, hours and account id are all int32_t, so the compiler would not notice if their
// order were mixed up.
void Rc::TryBanChat(int32_t iChannel, const base::NullableString& strName,
                    const base::NullableString& strMessage, int32_t iHours, int32_t iAccId) {
  Operations::Cl2Rc_ChatBan::SendRequest(*this, iChannel, strName, strMessage, iHours, iAccId,
                                         nullptr);
}

}  // namespace Reseption
