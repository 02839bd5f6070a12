#pragma once

#include <QKeyEvent>

namespace wl::desktop::qt {

// Space, Enter, Return and Select turn a switch; every other key belongs to the menu around it.
inline bool turnsASwitch(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}

// A switch takes the release of a key that turned it, so that the menu does not act on it too;
// other releases go on to the menu.
inline void takeReleaseOfSwitchKey(QKeyEvent* release) {
    release->setAccepted(turnsASwitch(release->key()));
}

}  // namespace wl::desktop::qt
