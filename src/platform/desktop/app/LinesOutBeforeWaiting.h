#pragma once

#include <QMetaObject>

#include "platform/desktop/app/StdoutOutput.h"

namespace wl::desktop::app {

// Holds the lines the main thread writes during one turn of its event loop and writes them in one
// go right before the loop waits for the next event, in place of one write per line. Construct it
// on the main thread, with the application object alive.
class LinesOutBeforeWaiting {
public:
    explicit LinesOutBeforeWaiting(StdoutOutput& output);
    ~LinesOutBeforeWaiting();
    LinesOutBeforeWaiting(const LinesOutBeforeWaiting&) = delete;
    LinesOutBeforeWaiting& operator=(const LinesOutBeforeWaiting&) = delete;

private:
    StdoutOutput& output_;
    QMetaObject::Connection aboutToWait_;
};

}  // namespace wl::desktop::app
