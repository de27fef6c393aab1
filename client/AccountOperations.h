#pragma once
// The registration of the account operations on a connection's operation manager.

#include "protocol/ClientOperationsManager.h"

namespace Reseption {

// Registers one new instance of each account operation, in the account client's order. A code
// already registered keeps its first registration.
void RegisterAccountOperations(MMO::Network::Operations::ClientOperationsManager& manager);

}  // namespace Reseption
