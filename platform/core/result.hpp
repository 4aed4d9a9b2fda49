/*
 * Result holds either a T at variant index 0 or an E at index 1, so even Result<std::string,
 * std::string> tells value from error by index rather than by type. Values convert implicitly,
 * while errors convert only when wrapped in Err, which err() builds with the decayed type of its
 * argument. The void form keeps only an optional error, so a default-constructed one is success.
 * Each accessor asserts the state it reads.
 */
#pragma once

// The one result type of the project: a value or a typed error. Errors are values; nothing
// fallible throws across a task boundary.

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

template <class E>
struct Err {
    E error;
};

template <class E>
Err<std::decay_t<E>> err(E&& error) {
    return Err<std::decay_t<E>>{std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
  public:
    using value_type = T;
    using error_type = E;

    // Implicit so that a function returning Result can simply write return n / 2.
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
    // Accepts Err<F> for any F convertible to E, e.g. Err<int> into Result<void, int>.
    template <class F, class = std::enable_if_t<std::is_convertible_v<F, E>>>
    Result(Err<F> failure)  // NOLINT: implicit by design
        : state_(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        assert(has_value());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(state_);
    }
    // Moves the value out of the variant, so std::move(r).value() or *std::move(r) avoids a copy.
    T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(state_));
    }
    E& error() & {
        assert(!has_value());
        return std::get<1>(state_);
    }
    const E& error() const& {
        assert(!has_value());
        return std::get<1>(state_);
    }
    E&& error() && {
        assert(!has_value());
        return std::get<1>(std::move(state_));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Returns a copy of the value, or the fallback converted to T when an error is held.
    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    // Equal only when both hold the same index with equal contents.
    friend bool operator==(const Result&, const Result&) = default;

  private:
    std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    using value_type = void;
    using error_type = E;

    // The empty optional error makes a default-constructed result a success.
    Result() = default;
    template <class F, class = std::enable_if_t<std::is_convertible_v<F, E>>>
    Result(Err<F> failure) : error_(E(std::move(failure.error))) {}  // NOLINT: implicit by design

    bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }
    E& error() & {
        assert(!has_value());
        return *error_;
    }
    const E& error() const& {
        assert(!has_value());
        return *error_;
    }
    E&& error() && {
        assert(!has_value());
        return *std::move(error_);
    }

    friend bool operator==(const Result&, const Result&) = default;

  private:
    std::optional<E> error_;
};

// Success of a Result<void, E>.
template <class E>
Result<void, E> ok() {
    return {};
}

}  // namespace platform
