#pragma once

#include <utility>

namespace wl::core {

// A named field of one of the two front classes (AppDelegate, Menu). Anyone may read it; only
// `Front` may write it, and it hands the writable reference to the one component that writes the
// field. Which component writes what is therefore visible where the front builds its components.
template <typename T, typename Front>
class Field {
public:
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    friend Front;
    // Defined by the tests alone, to set up states directly.
    friend class FieldTestPeer;
    Field() = default;
    explicit Field(T initial) : value_(std::move(initial)) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    T& writable() { return value_; }

    T value_{};
};

}  // namespace wl::core
