#include "app/Main.h"

#include <memory>

#include "app/AppDelegate.h"

namespace wl::app {

namespace {
// The module globals of the process entry: the application whose loop runs, and the one delegate.
platform::Application* app = nullptr;
std::unique_ptr<AppDelegate> theDelegate;
}  // namespace

int main(platform::Platform& platform) {
    app = &platform.application();
    theDelegate = std::make_unique<AppDelegate>(platform);
    AppDelegate* installed = theDelegate.get();
    return app->run([installed] { installed->applicationDidFinishLaunching(); });
}

AppDelegate* delegate() { return theDelegate.get(); }

void destroyDelegate() {
    theDelegate.reset();
    app = nullptr;
}

}  // namespace wl::app
