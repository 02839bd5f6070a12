#pragma once

#include "platform/Alerts.h"

namespace wl::desktop::qt {

// Modal alerts as QMessageBox. Both texts are shown as plain text: they may come from the network
// and must never be read as markup or offer links. Closing the box without a button (Escape, the
// window's close button) answers no button, even when the box has a single button.
class QtAlerts : public platform::Alerts {
public:
    int runModal(const platform::Alert& alert) override;
};

}  // namespace wl::desktop::qt
