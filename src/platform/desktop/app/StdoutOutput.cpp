#include "platform/desktop/app/StdoutOutput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <cstdio>

namespace wl::desktop::app {

StdoutOutput::StdoutOutput() : mainThread_(std::this_thread::get_id()) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        beforeWaiting_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                          [this] { flushPending(); });
    }
}

StdoutOutput::~StdoutOutput() {
    QObject::disconnect(beforeWaiting_);
    flushPending();
}

void StdoutOutput::writeLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    if (beforeWaiting_ && std::this_thread::get_id() == mainThread_) {
        pending_ = true;
    } else {
        std::fflush(stdout);
    }
}

void StdoutOutput::flushPending() {
    const std::lock_guard lock(mutex_);
    if (pending_) {
        pending_ = false;
        std::fflush(stdout);
    }
}

}  // namespace wl::desktop::app
