// A value or an error text: every fallible operation of the native side answers one.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace fw {

struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

// `E` is the failure a layer reports; most layers report an Error, whose text error() gives.
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so that a function can return either a plain value or
    // make_error(...) directly.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Check ok() first: on a failed Result, value() and the operators built on it throw
    // std::bad_variant_access, as failure() does on a successful one.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& failure() const { return std::get<1>(v_); }
    const std::string& error() const
        requires std::is_same_v<E, Error>
    {
        return failure().message;
    }
    // Callable on an rvalue only, as in std::move(r).take_error(), since it moves the failure out;
    // this passes an error on to a Result of another value type.
    E take_error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// With no value to hold, success is the empty optional. Here failure() on a success is undefined
// behaviour, not an exception, so ok() must be checked before it.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : failure_(std::move(error)) {}

    bool ok() const noexcept { return !failure_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const E& failure() const { return *failure_; }
    const std::string& error() const
        requires std::is_same_v<E, Error>
    {
        return failure().message;
    }
    E take_error() && { return std::move(*failure_); }

private:
    std::optional<E> failure_;
};

inline Result<void> ok() { return {}; }

}  // namespace fw
