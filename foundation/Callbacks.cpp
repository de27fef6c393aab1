/*
 * Supplies the non-template parts of the callbacks: identities and error text.
 */
#include "foundation/Callbacks.h"

#include <atomic>

#include "engine/Debug.h"

namespace foundation::detail {

uint64_t NextCallbackId() {
  // The first id is 1; 0 stays with unset callbacks, so no bare callable equals one.
  static std::atomic<uint64_t> next{0};
  return ++next;
}

std::string ExceptionText(std::exception_ptr e) {
  try {
    // Rethrowing is how the stored exception's type is reached.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return base::ExceptionFullText(ex);
  } catch (...) {
    return "Unknown exception";
  }
}

void LogSafeInvokeFailure(const std::string& target, const std::string& method,
                          std::exception_ptr e) {
  engine::Debug::LogError("CallSafeAction exception proc:" + target + "." + method + " :" +
                          ExceptionText(e));
}

}  // namespace foundation::detail
