#include "client/AccountOperations.h"

#include "base/Ptr.h"
#include "client/Login.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"

namespace Reseption {

void RegisterAccountOperations(MMO::Network::Operations::ClientOperationsManager& manager) {
  // The account operations in their registration order. Login and the clan info it asks for
  // are here; the others are added, in their places, with their client classes.
  manager.Register(base::New<Operations::Login>());
  manager.Register(base::New<Operations::Cl2Rc_GetClanInfo>());
}

}  // namespace Reseption
