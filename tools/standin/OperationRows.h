#pragma once
// Operation handlers of the stand-in servers as table rows: one function per operation code,
// run through the server operation manager. A row names an operation class of the catalogue
// and a function that reads the decoded request and fills the response:
//
//   Row<MMO::Common::Login>(&OnLogin)
//   EOpRet OnLogin(AccountSession& session, const Login::Request& request,
//                  Login::Response& response);
//
// Another operation is one more function and one more row.

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/Ptr.h"
#include "protocol/OperationData.h"
#include "protocol/server/ServerOperationsManager.h"

namespace standin {

template <class Session>
struct OperationRow {
  MMO::Common::EType code;
  // A new operation of the row whose handlers run for `session`.
  std::function<base::Ptr<MMO::Common::IOperation>(std::weak_ptr<Session> session)> make;
};

namespace detail {

template <class Op, class Session>
using RowFunction = std::function<MMO::Common::EOpRet(Session&, const typename Op::Request&,
                                                      typename Op::Response&)>;

template <class Op, class Session>
class RowHandler : public MMO::Common::SvBaseOperationHandler<typename Op::Request,
                                                              typename Op::Response, Session> {
 public:
  RowHandler(base::Ptr<Session> session, RowFunction<Op, Session> fn)
      : MMO::Common::SvBaseOperationHandler<typename Op::Request, typename Op::Response, Session>(
            std::move(session)),
        m_fn(std::move(fn)) {}

  MMO::Common::EOpRet OnStart() override {
    return m_fn(*this->Peer(), *this->m_request, *this->m_response);
  }

 private:
  RowFunction<Op, Session> m_fn;
};

template <class Op, class Session>
class RowOperation : public Op {
 public:
  RowOperation(std::weak_ptr<Session> session, RowFunction<Op, Session> fn)
      : m_session(std::move(session)), m_fn(std::move(fn)) {}

  base::Ptr<MMO::Common::IOperationHandler> CreateHandler() override {
    auto session = m_session.lock();
    if (!session) throw base::NullReference("The session of the operation has ended");
    return base::New<RowHandler<Op, Session>>(base::Ptr<Session>(std::move(session)), m_fn);
  }
  void Dispose() override {}

 private:
  std::weak_ptr<Session> m_session;
  RowFunction<Op, Session> m_fn;
};

}  // namespace detail

template <class Op, class Session>
OperationRow<Session> Row(MMO::Common::EOpRet (*fn)(Session&, const typename Op::Request&,
                                                    typename Op::Response&)) {
  return {Op().OpType(),
          [fn](std::weak_ptr<Session> session) -> base::Ptr<MMO::Common::IOperation> {
            return base::New<detail::RowOperation<Op, Session>>(std::move(session), fn);
          }};
}

// Registers one operation per row for `session`.
template <class Session>
void RegisterRows(MMO::Network::ServerOperationsManager& manager,
                  std::span<const OperationRow<Session>> rows,
                  const std::shared_ptr<Session>& session) {
  for (const auto& row : rows) manager.Register(row.make(session));
}

}  // namespace standin
