#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zarvok {

// Why an operation failed. The kind lets transports pick a status (the binary endpoints answer
// 403/404/400/500); the message is what the editor sees.
struct Error {
  enum class Kind { Refused, NotFound, Invalid, Failed };
  Kind kind = Kind::Failed;
  std::string message;

  static Error refused(std::string m) { return {Kind::Refused, std::move(m)}; }
  static Error notFound(std::string m) { return {Kind::NotFound, std::move(m)}; }
  static Error invalid(std::string m) { return {Kind::Invalid, std::move(m)}; }
  static Error failed(std::string m) { return {Kind::Failed, std::move(m)}; }
};

// A value or the error that prevented it.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

using Status = Expected<std::monostate>;
inline Status success() { return std::monostate{}; }

}  // namespace zarvok
