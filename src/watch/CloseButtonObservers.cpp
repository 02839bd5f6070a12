/*
 * Defines seven delegate members with empty bodies: a call to one returns at once, reads none of
 * its arguments, so that even a null context is accepted, and changes no state.
 */
#include "app/AppDelegate.h"

namespace wl::app {

void AppDelegate::monitorAllApps() {}
void AppDelegate::observeApplicationWindows(const platform::RunningApplicationRef&) {}
void AppDelegate::observeAllWindows(const platform::ElementRef&, const std::string&) {}
void AppDelegate::observeButton(const platform::ElementRef&, const std::string&) {}
void AppDelegate::cleanupObservers() {}
void AppDelegate::buttonCallback(platform::Observer&, const platform::ElementRef&,
                                 std::string_view, void*) {}
void AppDelegate::handleCloseClick(const CloseButtonContext*) {}

}  // namespace wl::app
