// Errors as values: every fallible call past construction returns a Result.
//
//   Result<Bytes> r = readThing();
//   if (!r) return fail(r.error());
//   use(*r);
//
// `Result<T, E>` holds either a T or an E; `E` defaults to `Error`, a plain
// message. `Result<void, E>` is success-or-error. A failure is built with
// `fail(e)` so that T and E may even be the same type without ambiguity.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace solitaire {

// The default error: a human-readable message, meant for a log line or
// standard error.
struct Error {
    std::string message;
};

// Marks a value as the failure side of a Result.
template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

inline Failure<Error> fail(std::string message) {
    return {Error{std::move(message)}};
}

inline Failure<Error> fail(const char* message) {
    return {Error{message}};
}

template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result(const T& value) : state_(std::in_place_index<0>, value) {}
    Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
        requires std::is_constructible_v<E, F&&>
    Result(Failure<F>&& failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}
    template <class F>
        requires std::is_constructible_v<E, const F&>
    Result(const Failure<F>& failure) : state_(std::in_place_index<1>, failure.error) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Access to the wrong side is a programming error; std::get throws then.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <class U>
    T valueOr(U&& fallback) const& {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <class F>
        requires std::is_constructible_v<E, F&&>
    Result(Failure<F>&& failure) : error_(std::move(failure.error)), ok_(false) {}
    template <class F>
        requires std::is_constructible_v<E, const F&>
    Result(const Failure<F>& failure) : error_(failure.error), ok_(false) {}

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_{};
    bool ok_ = true;
};

}  // namespace solitaire
