#include "protocol/EventDataReader.h"

namespace MMO::Common {

// The event catalogue lists its record types here.
std::span<const base::TypeFn> EventRecordTypes() {
  return {};
}

}  // namespace MMO::Common
