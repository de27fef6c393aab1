#pragma once
// The operation catalogue: every operation class with its Request and Response records, and a
// table of them by code.
//
// A client half extends an operation class and keeps its records:
//
//   namespace Operations {
//   class Cl2Rc_ChangeVehicle : public MMO::Common::Cl2Rc_ChangeVehicle {
//    public:
//     class Handler : public MMO::Common::ClBaseOperationHandler<Request, Response> { ... };
//     static void SendRequest(...);
//   };
//   }

#include <span>
#include <string_view>

#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/ops/LoginOp.h"
#include "protocol/ops/MatchOps.h"
#include "protocol/ops/OpCodes.h"
#include "protocol/ops/ProgressOps.h"
#include "protocol/ops/ServerOps.h"
#include "protocol/ops/ShopOps.h"
#include "protocol/ops/SocialOps.h"

namespace MMO::Common {

// One operation of the catalogue.
struct OperationEntry {
  EType code;
  std::string_view className;
  base::TypeFn request;
  base::TypeFn response;
  // A new instance of the operation class.
  base::Ptr<BaseOperation> (*make)();
};

// The 77 operations in ascending code order.
std::span<const OperationEntry> OperationCatalog();
// The entry of a code, or null (code 12 and codes above 77).
const OperationEntry* FindOperation(EType code);

}  // namespace MMO::Common
