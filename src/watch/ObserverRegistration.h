#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Pid.h"

namespace wl::watch {

// What an observer's callback is handed: a string-keyed record with "appName" (string),
// "startXY" and "endXY" (points, bottom-left origin) and "pid" (the owning process).
using ContextValue = std::variant<std::string, platform::Point, platform::Pid>;
using CloseButtonContext = std::map<std::string, ContextValue, std::less<>>;

// One close-button registration. The context lives exactly as long as the registration.
struct ObserverRegistration {
    std::shared_ptr<platform::Observer> observer;
    std::unique_ptr<CloseButtonContext> context;
};

}  // namespace wl::watch
