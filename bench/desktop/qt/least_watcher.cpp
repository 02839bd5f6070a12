// The least a Qt 6 tray program pays for the work Wickerlane's behaviour asks of any program that
// has it: the baseline beside which Wickerlane's own cost is judged, as the minimal tray is the one
// beside which the toolkit's is. On top of the minimal tray (an icon with a three-item menu) it
//  - measures the name of every installed application in the system font at 13 pixels and keeps
//    the names and the widest width, as a status menu whose name column fits its longest name must;
//  - follows the active window on the toolkit's own X connection, so the window manager's changes
//    wake no connection of its own, and reads _NET_ACTIVE_WINDOW at each change (a change carries
//    no value);
//  - at each activation writes one line per window of the window manager's client list, all in
//    one write, and one more line two seconds later, as the behaviour's rebuild and its later look
//    at the activated application do.
// It keeps no mirror of windows or processes, reads no close button and judges nothing: every
// program that does the behaviour's work does at least this. It says "Ready" on standard output
// once its event loop runs.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MinimalTrayIcon.h"

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Up to `longs` 32-bit items of a root window property; none when it is missing or of another kind.
std::vector<std::uint32_t> rootProperty(xcb_connection_t* connection, xcb_window_t root,
                                        xcb_atom_t property, std::uint32_t longs) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, property, XCB_ATOM_ANY, 0, longs);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The Name of every desktop entry of the XDG data folders, the first folder's entry winning for the
// same file name, hidden entries left out.
QStringList installedApplicationNames() {
    QStringList names;
    std::set<QString> seen;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        // Filtered by hand: a name filter would bring in the regular-expression engine.
        for (const QString& file : QDir(folder).entryList(QDir::Files)) {
            if (!file.endsWith(QStringLiteral(".desktop")) || !seen.insert(file).second) {
                continue;
            }
            QFile entry(folder + '/' + file);
            if (!entry.open(QIODevice::ReadOnly)) {
                continue;
            }
            QString name;
            bool hidden = false;
            for (const QByteArray& line : entry.readAll().split('\n')) {
                if (line.startsWith("Name=") && name.isEmpty()) {
                    name = QString::fromUtf8(line.mid(5));
                } else if (line == "NoDisplay=true" || line == "Hidden=true") {
                    hidden = true;
                }
            }
            if (!hidden && !name.isEmpty()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

// One line for a window two seconds after it was activated. One object's timer ids, since a QTimer
// made and deleted at each activation costs the event loop posted events of its own.
class LaterLooks final : public QObject {
public:
    void look(xcb_window_t window) { pending_.emplace(startTimer(2000, Qt::CoarseTimer), window); }

protected:
    void timerEvent(QTimerEvent* event) override {
        killTimer(event->timerId());
        const auto found = pending_.find(event->timerId());
        if (found == pending_.end()) {
            return;
        }
        std::fprintf(stdout, "DEBUG: Observing close button for window 0x%08x\n", found->second);
        std::fflush(stdout);
        pending_.erase(found);
    }

private:
    std::map<int, xcb_window_t> pending_;
};

class ActivationFollower final : public QAbstractNativeEventFilter {
public:
    explicit ActivationFollower(xcb_connection_t* connection)
        : connection_(connection),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          activeWindow_(internAtom(connection, "_NET_ACTIVE_WINDOW")),
          clientList_(internAtom(connection, "_NET_CLIENT_LIST")) {
        // The toolkit already follows the root window's properties; added only where it does not.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection,
                                            xcb_get_window_attributes(connection, root_), nullptr),
            &std::free);
        if (attributes && (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) == 0) {
            const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
        }
        readClientList();
        active_ = activeWindow();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window != root_) {
            return false;
        }
        if (property->atom == clientList_) {
            readClientList();
        } else if (property->atom == activeWindow_) {
            activeWindowChanged();
        }
        return false;
    }

private:
    void readClientList() { clients_ = rootProperty(connection_, root_, clientList_, 4096); }

    xcb_window_t activeWindow() {
        const auto values = rootProperty(connection_, root_, activeWindow_, 1);
        return values.empty() ? xcb_window_t{XCB_WINDOW_NONE} : values.front();
    }

    void activeWindowChanged() {
        const xcb_window_t active = activeWindow();
        if (active == XCB_WINDOW_NONE || active == active_) {
            return;
        }
        active_ = active;
        for (const xcb_window_t window : clients_) {
            std::fprintf(stdout, "DEBUG: Observing close button for window 0x%08x\n", window);
        }
        std::fflush(stdout);
        laterLooks_.look(active);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t activeWindow_;
    xcb_atom_t clientList_;
    xcb_window_t active_ = XCB_WINDOW_NONE;
    std::vector<std::uint32_t> clients_;
    LaterLooks laterLooks_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        std::fputs("An X11 session is needed\n", stderr);
        return 1;
    }

    QFont nameFont = QApplication::font();
    nameFont.setPixelSize(13);
    const QFontMetricsF metrics(nameFont);
    const QStringList names = installedApplicationNames();
    double nameColumn = 0;
    for (const QString& name : names) {
        nameColumn = std::max(nameColumn, metrics.horizontalAdvance(name));
    }

    MinimalTrayIcon tray(application);

    ActivationFollower follower(x11->connection());
    application.installNativeEventFilter(&follower);
    QTimer::singleShot(0, [&names, nameColumn] {
        std::fprintf(stdout, "Ready: %lld names, the widest %.1f px\n",
                     static_cast<long long>(names.size()), nameColumn);
        std::fflush(stdout);
    });
    return application.exec();
}
