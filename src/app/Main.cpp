#include "app/Main.h"

#include <memory>

#include "app/AppDelegate.h"

namespace wl::app {

namespace {
// The one delegate; the process entry owns it for the life of the process.
std::unique_ptr<AppDelegate> theDelegate;
}  // namespace

int main(platform::Platform& platform) {
    platform::Application& app = platform.application();
    theDelegate = std::make_unique<AppDelegate>(platform);
    AppDelegate* installed = theDelegate.get();
    return app.run([installed] { installed->applicationDidFinishLaunching(); });
}

AppDelegate* delegate() { return theDelegate.get(); }

void destroyDelegate() {
    theDelegate.reset();
}

}  // namespace wl::app
