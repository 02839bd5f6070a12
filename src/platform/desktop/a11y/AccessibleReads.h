#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/a11y/AccessibleNode.h"
#include "platform/desktop/a11y/BusCalls.h"

namespace wl::desktop::a11y {

// An object on the accessibility bus: the application's bus name and the object's path.
using ObjectRef = std::pair<std::string, std::string>;

// Reads an object's role, states and window-relative extents (three calls at once). None when any
// of them failed: the object is gone, or its application did not answer in time.
void readAccessible(BusCalls& calls, const ObjectRef& object,
                    std::function<void(std::optional<AccessibleNode>)> done);

// Reads an object's children. None when the call failed.
void readChildren(BusCalls& calls, const ObjectRef& object,
                  std::function<void(std::optional<std::vector<ObjectRef>>)> done);

// Reads an object's window-relative extents. None when the call failed.
void readExtents(BusCalls& calls, const ObjectRef& object,
                 std::function<void(std::optional<platform::Rect>)> done);

}  // namespace wl::desktop::a11y
