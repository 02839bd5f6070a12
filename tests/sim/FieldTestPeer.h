#pragma once

#include <utility>

#include "core/Field.h"

namespace wl::core {

// Sets a field of a front directly, for states a test sets up rather than drives there (for
// example both update flags at once, which no single remote configuration gives).
class FieldTestPeer {
public:
    template <typename T, typename Front>
    static void set(Field<T, Front>& field, T value) {
        field.writable() = std::move(value);
    }
};

}  // namespace wl::core
