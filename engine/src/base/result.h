// Failures are values at every API boundary: a function that can fail on its input returns Result<T>.
// A broken invariant of our own is a defect and throws Defect; the worker guard turns it into a report.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace telvar {

// The plain error of the layers outside the runtime; `kind` is what callers branch on.
struct Error {
  std::string kind;
  std::string message;
};

class Defect : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return v_.index() == 0; }
  bool ok() const { return v_.index() == 0; }

  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T&& operator*() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }

  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

}  // namespace telvar
