#pragma once
// A value or the reason there is none: what a check that can fail gives
// back, so that callers branch on the reason rather than on texts.
#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace vorn {

template <typename E>
struct Failure {
  E reason;
};

template <typename E>
Failure<E> failure(E reason) {
  return {reason};
}

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure<E> f) : state_(std::in_place_index<1>, f.reason) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  E error() const {
    assert(!ok());
    return *std::get_if<1>(&state_);
  }

 private:
  std::variant<T, E> state_;
};

// Success without a value, or the reason of the failure.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(Failure<E> f) : error_(f.reason) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  E error() const {
    assert(!ok());
    return *error_;
  }

 private:
  std::optional<E> error_;
};

}  // namespace vorn
