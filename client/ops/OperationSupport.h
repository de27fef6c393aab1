#pragma once
// What the client halves of the account operations share: the handler bases, the road of a
// request, the purchase digest and the small writers of owned-item rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/Rc.h"
#include "protocol/CatalogTypes.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/OperationData.h"
#include "protocol/SharedTypes.h"
#include "staticdb/Records.h"
#include "staticdb/Variant.h"

namespace Reseption::Operations {

using FinishCallback = MMO::Network::Operations::FinishCallback;

// The handler of an account operation that keeps its account client. It holds the client
// weakly: a handler that outlives its client (a request still waiting when the holder made a
// new one) fails with base::NullReference when its answer arrives, and the peer logs that.
template <class Op>
class RcHandler
    : public MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response> {
 public:
  explicit RcHandler(Rc& rc)
      : MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response>(
            base::New<typename Op::Request>(), base::New<typename Op::Response>()),
        m_rc(rc.weak_from_this().lock()) {}

  base::WPtr<Rc> m_rc;

 protected:
  base::Ptr<Rc> TheRc() const { return m_rc.Obj(); }
};

// The handler of an account operation that keeps no account client.
template <class Op>
class PlainHandler
    : public MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response> {
 public:
  PlainHandler()
      : MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response>(
            base::New<typename Op::Request>(), base::New<typename Op::Response>()) {}
};

// Hands the filled handler to the account client, reliable and ordered, and returns it whether
// or not the request was accepted.
template <class Op, class H>
base::Ptr<H> Send(Rc& rc, base::Ptr<H> handler, FinishCallback callback) {
  rc.RequestOperation(Op().OpType(), handler, std::move(callback), true);
  return handler;
}

// The digest three purchase requests carry: the lower-case hexadecimal MD5 of the connection
// token directly followed by the purchase value (an absent token counts as empty text).
std::string PurchaseDigest(const base::NullableString& token, std::string_view value);

// The account client handlers write through when they address "the current account".
// Throws base::NullReference before any account client exists.
Rc& CurrentRc();

// ---- Owned-item rows ----

using ItemRow = Rc::ItemRow;

// The value of a cell that is present and not marked null.
inline bool HasValue(const Sql2Cs::IntColumn& cell) {
  return cell && !cell->IsNull();
}
// The cell is present, not null and holds `value`.
inline bool CellIs(const Sql2Cs::IntColumn& cell, int32_t value) {
  return HasValue(cell) && cell->Value() == value;
}
// The value of a present, not-null cell; 0 otherwise.
inline int32_t ValueOr0(const Sql2Cs::IntColumn& cell) {
  return HasValue(cell) ? cell->Value() : 0;
}
// Puts a new valued cell in place (rows never share cells with one another).
inline void SetCell(Sql2Cs::IntColumn& cell, int32_t value) {
  cell = Sql2Cs::Cell(value);
}

// A new row with the id, the five upgrade levels 0 and the count; every other cell missing.
ItemRow NewRow(int32_t id, int32_t count);
// The owned-item list of the account, made empty when there is none yet (an answer before the
// first login still keeps what it adds).
Rc::ItemList& OwnedItems(Rc& rc);
// The first owned row whose id is `id`, or null.
ItemRow FindRow(const Rc& rc, int32_t id);
// Replaces the owned items by the answer's converted entries, in the answer's order. An answer
// without an item map changes nothing: it says nothing about the items, and clearing them would
// make every owned item disappear until the next login.
void ReplaceItems(Rc& rc,
                  const MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::SItemInfo>>& items);

}  // namespace Reseption::Operations
