#include "platform/desktop/app/LinesOutBeforeWaiting.h"

#include <QAbstractEventDispatcher>
#include <QObject>

namespace wl::desktop::app {

LinesOutBeforeWaiting::LinesOutBeforeWaiting(StdoutOutput& output) : output_(output) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return;  // no event loop on this thread: every line goes out at once, as written
    }
    // Direct: the signal comes on this thread, before every wait of every (nested) loop.
    aboutToWait_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                    [this] { output_.flush(); });
    output_.holdLinesOfThisThread();
}

LinesOutBeforeWaiting::~LinesOutBeforeWaiting() {
    QObject::disconnect(aboutToWait_);
    output_.flush();
}

}  // namespace wl::desktop::app
