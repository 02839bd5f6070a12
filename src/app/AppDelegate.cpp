#include "app/AppDelegate.h"

namespace wl::app {

AppDelegate* AppDelegate::shared = nullptr;

AppDelegate::AppDelegate(platform::Platform& platform) : platform_(platform) {}

AppDelegate::~AppDelegate() {
    if (shared == this) {
        shared = nullptr;
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    // TODO(foundation): launch order
}

void AppDelegate::readMainScreenSize() {}

}  // namespace wl::app
