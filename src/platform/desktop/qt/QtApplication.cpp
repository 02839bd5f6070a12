#include "platform/desktop/qt/QtApplication.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <utility>

namespace wl::desktop::qt {

int QtApplication::run(std::function<void()> didFinishLaunching) {
    if (exitRequested_) {
        return *exitRequested_;
    }
    // Qt spreads large fills and image scaling over its global thread pool. A pool thread with
    // nothing to do ends after 30 s, which wakes it; parked without a time limit it sleeps until
    // drawing needs it again, so an idle Wickerlane has no thread that wakes.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [launch = std::move(didFinishLaunching)] { launch(); });
    running_ = true;
    const int status = QCoreApplication::exec();
    running_ = false;
    return status;
}

void QtApplication::setActivationPolicy(platform::ActivationPolicy policy) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        gui->setQuitOnLastWindowClosed(policy != platform::ActivationPolicy::Accessory);
    }
}

void QtApplication::terminate() {
    terminateWithStatus(0);
}

void QtApplication::terminateWithStatus(int status) {
    if (exitRequested_ && *exitRequested_ != 0) {
        return;  // a failure already reported wins over a later ordinary quit
    }
    exitRequested_ = status;
    if (running_) {
        QCoreApplication::exit(status);
    }
}

platform::Pid QtApplication::ownProcessIdentifier() const {
    return ::getpid();
}

}  // namespace wl::desktop::qt
