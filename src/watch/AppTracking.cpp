#include "app/AppDelegate.h"

namespace wl::app {

void AppDelegate::observeActiveApplications() {}
void AppDelegate::applicationActivated(const platform::WorkspaceNotification&) {}
void AppDelegate::applicationTerminate(const platform::WorkspaceNotification&) {}

}  // namespace wl::app
