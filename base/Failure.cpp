/*
 * Turns runtime type information into readable names and joins such a name with the message into
 * one text.
 */
#include "base/Failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace base {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so the pointer's deleter must be free.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string ExceptionTypeName(const std::exception& e) {
  return DemangledName(typeid(e));
}

std::string ExceptionFullText(const std::exception& e) {
  return ExceptionTypeName(e) + ": " + e.what();
}

}  // namespace base
