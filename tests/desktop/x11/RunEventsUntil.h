#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace wl::desktop::test {

// Runs Qt's event loop until `done` holds; false when the failure bound passes first.
inline bool runUntil(const std::function<bool()>& done, int boundMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > boundMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace wl::desktop::test
