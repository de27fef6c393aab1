/*
 * Runs each client request through the session's operation manager and holds back follow-up
 * actions until the response has been handled. The handler marks the thread as serving one session
 * and request, AfterResponse queues onto that mark, and OnOperationAnswered clears it, logs the
 * result and runs the queue in order.
 */
#include "tools/standin/Session.h"

#include <exception>

#include "base/Enum.h"
#include "base/Failure.h"

namespace standin {

using MMO::Common::ReturnCode;
using MMO::Network::ClientPeer;
using MMO::Network::Packets::OperationRequest;
using MMO::Network::Packets::OperationResponse;
using MMO::Network::Packets::SendParameters;

namespace {

// The actions to run after the response to the request being handled on this thread. A request
// runs from its handler to its response on one worker thread, so the list is the thread's own.
struct PendingAfter {
  const Session* session = nullptr;
  int32_t requestId = 0;
  std::vector<std::function<void()>> actions;
};
thread_local PendingAfter t_after;

}  // namespace

class SessionHandler : public MMO::Network::IReceiveOperationHandler {
 public:
  base::Ptr<OperationResponse> OnOperationRequest(ClientPeer& peer, const OperationRequest& request,
                                                  const base::Ptr<SendParameters>&) override {
    auto& session = dynamic_cast<Session&>(peer);
    t_after.session = &session;
    t_after.requestId = request.UniqId();
    // Drops actions left by an earlier request on this worker that never reached
    // OnOperationAnswered.
    t_after.actions.clear();
    // This code goes into the response unless the manager sets another one.
    ReturnCode returnCode = ReturnCode::OperationNotSupported;
    const auto parameters = MMO::Network::BytesOf(request.Parameters());
    auto body = session.m_operations.OnOperationRequested(request.OperationCode(), parameters,
                                                          request.DataOffset(), returnCode);
    return base::New<OperationResponse>(request, returnCode, std::move(body), 0);
  }
};

Session::Session(const MMO::Network::InitRequest& request, base::Ptr<StandinLog> log)
    : ClientPeer(request), m_log(std::move(log)) {
  m_operations.SetDebugInfo(m_log->Name());
}

// One handler can serve all sessions because it has no fields: it finds the session through the
// peer it is given.
base::Ptr<MMO::Network::IReceiveOperationHandler> Session::SharedHandler() {
  static const base::Ptr<MMO::Network::IReceiveOperationHandler> handler =
      base::New<SessionHandler>();
  return handler;
}

int32_t Session::CurrentRequestId() const {
  return t_after.session == this ? t_after.requestId : 0;
}

void Session::AfterResponse(std::function<void()> fn) {
  // The queue belongs to the session being answered. A call for another session, or from a thread
  // that serves no request, has no response to wait for and runs immediately.
  if (t_after.session == this) {
    t_after.actions.push_back(std::move(fn));
    return;
  }
  fn();
}

void Session::OnOperationAnswered(const OperationRequest& request,
                                  const OperationResponse& response, bool sent) {
  std::vector<std::function<void()>> actions;
  // The list is taken and the mark cleared before any action runs, so an action that calls
  // AfterResponse again runs its function at once instead of changing the list being walked.
  if (t_after.session == this) actions.swap(t_after.actions);
  t_after.session = nullptr;
  m_log->Info(std::string(base::EnumName(request.OperationCode())) +
              " id:" + std::to_string(request.UniqId()) + " -> " +
              std::string(base::EnumName(response.ReturnCode())) + (sent ? "" : " (not sent)"));
  for (auto& action : actions) {
    // Caught per action, so one failure doesn't keep the later ones from running. They run even
    // when the response was not sent.
    try {
      action();
    } catch (const std::exception& e) {
      m_log->Error(std::string("After ") + std::string(base::EnumName(request.OperationCode())) +
                   ": " + base::ExceptionFullText(e));
    }
  }
}

}  // namespace standin
