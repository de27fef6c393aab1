#pragma once
// The operations a manager serves, one slot per operation code. Registering makes the manager
// the operation's manager; removing the operation, or the table's end, clears that again.

#include <array>
#include <cstdint>
#include <utility>

#include "base/Ptr.h"
#include "protocol/OperationInterfaces.h"

namespace MMO::Common {

class OperationTable {
 public:
  explicit OperationTable(IOperationsManager& owner) : m_owner(&owner) {}
  ~OperationTable() {
    for (auto& operation : m_slots)
      if (operation && operation->OpManager() == m_owner) operation->SetOpManager(nullptr);
  }
  OperationTable(const OperationTable&) = delete;
  OperationTable& operator=(const OperationTable&) = delete;

  // False, and nothing changed, when the code has an operation already.
  bool Register(base::Ptr<IOperation> operation) {
    auto& slot = m_slots[static_cast<uint8_t>(operation->OpType())];
    if (slot) return false;
    operation->SetOpManager(m_owner);
    slot = std::move(operation);
    return true;
  }
  // False when the code has no operation.
  bool UnRegister(EType code) {
    auto& slot = m_slots[static_cast<uint8_t>(code)];
    if (!slot) return false;
    const auto operation = std::move(slot);
    slot.reset();
    operation->SetOpManager(nullptr);
    return true;
  }
  // The code's operation, or none.
  const base::Ptr<IOperation>& At(EType code) const { return m_slots[static_cast<uint8_t>(code)]; }

 private:
  IOperationsManager* m_owner;
  std::array<base::Ptr<IOperation>, 256> m_slots;
};

}  // namespace MMO::Common
