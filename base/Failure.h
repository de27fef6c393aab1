#pragma once
// Failures that the game code raises and catches, as C++ exceptions. A failure's message is
// `what()`; where the game logs a failure's stack trace, it logs the demangled type name, and its
// full text is that type name, ": " and the message.

#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace base {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// Dereferencing an absent reference.
class NullReference : public Failure {
 public:
  explicit NullReference(
      const std::string& message = "Object reference not set to an instance of an object.")
      : Failure(message) {}
};

// Lookup of a key that a map lacks.
class KeyNotFound : public Failure {
 public:
  explicit KeyNotFound(
      const std::string& message = "The given key was not present in the dictionary.")
      : Failure(message) {}
};

class IndexOutOfRange : public Failure {
 public:
  explicit IndexOutOfRange(
      const std::string& message = "Index was outside the bounds of the array.")
      : Failure(message) {}
};

class InvalidCast : public Failure {
 public:
  explicit InvalidCast(const std::string& message = "Specified cast is not valid.")
      : Failure(message) {}
};

// A bad argument; `ParamName()` names it when the caller gave one.
class ArgumentError : public Failure {
 public:
  explicit ArgumentError(const std::string& message, std::string paramName = {})
      : Failure(message), m_paramName(std::move(paramName)) {}
  const std::string& ParamName() const { return m_paramName; }

 private:
  std::string m_paramName;
};

class ArgumentOutOfRange : public ArgumentError {
 public:
  explicit ArgumentOutOfRange(const std::string& message, std::string paramName = {})
      : ArgumentError(message, std::move(paramName)) {}
};

// Bytes that cannot be read as the value asked for.
class DecodeError : public Failure {
 public:
  explicit DecodeError(const std::string& message) : Failure(message) {}
};

// A text that does not parse as the value asked for.
class FormatError : public Failure {
 public:
  explicit FormatError(const std::string& message) : Failure(message) {}
};

// A number too large or too small for the type asked for.
class OverflowError : public Failure {
 public:
  explicit OverflowError(
      const std::string& message = "Arithmetic operation resulted in an overflow.")
      : Failure(message) {}
};

class InvalidOperation : public Failure {
 public:
  explicit InvalidOperation(const std::string& message) : Failure(message) {}
};

class NotImplemented : public Failure {
 public:
  explicit NotImplemented(
      const std::string& message = "The method or operation is not implemented.")
      : Failure(message) {}
};

// The demangled type name of an exception object ("base::KeyNotFound").
std::string ExceptionTypeName(const std::exception& e);
// Type name, ": " and message: the full text of a failure.
std::string ExceptionFullText(const std::exception& e);
// The demangled name of any type.
std::string DemangledName(const std::type_info& type);

}  // namespace base
