#pragma once

#include <string>
#include <vector>

namespace wl::platform {

// Values as the platform numbers them.
enum class AlertStyle : int { Warning = 0, Informational = 1, Critical = 2 };

inline constexpr int kAlertFirstButtonReturn = 1000;

struct Alert {
    std::string messageText;
    std::string informativeText;  // always shown as plain text, never as markup
    AlertStyle style = AlertStyle::Warning;
    std::vector<std::string> buttons;  // in order; the first is the default
};

class Alerts {
public:
    virtual ~Alerts() = default;
    // Shows the alert modally and answers 1000 + the index of the button pressed; any other value
    // (for example when the alert was dismissed without a button) means no button.
    virtual int runModal(const Alert& alert) = 0;
};

}  // namespace wl::platform
