/*
 * Decodes the D-Bus replies and signal parameters of the window watcher into plain C++ values.
 * Each public decoder first compares the whole GVariant type and returns nullopt on a mismatch, so
 * the reads after it need no checks of their own. Results own copies of their strings; the caller
 * keeps its reference to the variant.
 */
#include "platform/desktop/wayland/WindowWatcherProtocol.h"

#include <glib.h>

#include <string_view>

namespace wl::desktop::wayland {

namespace {

// A macro, so that it can be pasted into longer type strings: "(a" WL_WINDOW_TYPE ")" is a tuple
// holding an array of windows. windowOf reads the children by position, 0 to 10, so a change here
// shifts its indexes.
#define WL_WINDOW_TYPE "(tussb(iiii)(iiii)(iiii)sss)"

bool hasType(GVariant* value, const char* type) {
    return value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE(type));
}

// Reads a value of exactly `type` into `out`; false, and nothing read, for any other type.
template <typename... Out>
bool unpack(GVariant* value, const char* type, Out*... out) {
    // g_variant_get must be given a format that fits the value, and varargs carry no types: each
    // out must point to the GLib type its letter names, such as guint64 for t.
    if (!hasType(value, type)) {
        return false;
    }
    g_variant_get(value, type, out...);
    return true;
}

platform::Rect rectangleAt(GVariant* tuple, gsize index) {
    gint32 x = 0, y = 0, width = 0, height = 0;
    g_variant_get_child(tuple, index, "(iiii)", &x, &y, &width, &height);
    return {{double(x), double(y)}, {double(width), double(height)}};
}

std::string stringAt(GVariant* tuple, gsize index) {
    const gchar* text = nullptr;
    g_variant_get_child(tuple, index, "&s", &text);
    // The text belongs to the tuple; the return type makes a copy that outlives it.
    return text;
}

// `window` has the type WL_WINDOW_TYPE.
ShellWindow windowOf(GVariant* window) {
    ShellWindow result;
    guint64 id = 0;
    guint32 pid = 0;
    const gchar* client = nullptr;
    gboolean decorated = FALSE;
    g_variant_get_child(window, 0, "t", &id);
    g_variant_get_child(window, 1, "u", &pid);
    g_variant_get_child(window, 2, "&s", &client);
    g_variant_get_child(window, 4, "b", &decorated);
    result.id = id;
    // A pid beyond the kernel's range is no process; leave it unknown.
    result.pid = pid <= G_MAXINT32 ? static_cast<platform::Pid>(pid) : 0;
    // Any client type but exactly "x11" counts as Wayland.
    result.clientType = std::string_view(client) == "x11" ? ClientType::X11 : ClientType::Wayland;
    result.type = stringAt(window, 3);
    result.decorated = decorated;
    result.frame = rectangleAt(window, 5);
    result.buffer = rectangleAt(window, 6);
    result.clientArea = rectangleAt(window, 7);
    result.appId = stringAt(window, 8);
    result.wmClass = stringAt(window, 9);
    result.wmInstance = stringAt(window, 10);
    return result;
}

// An empty array gives an empty vector. g_variant_get_child_value hands out a new reference each
// time, hence the unref once windowOf has copied what it needs.
std::vector<ShellWindow> windowsIn(GVariant* array) {
    std::vector<ShellWindow> windows;
    const gsize count = g_variant_n_children(array);
    windows.reserve(count);
    for (gsize i = 0; i < count; ++i) {
        GVariant* window = g_variant_get_child_value(array, i);
        windows.push_back(windowOf(window));
        g_variant_unref(window);
    }
    return windows;
}

}  // namespace

std::optional<std::vector<ShellWindow>> windowsFrom(GVariant* reply) {
    if (!hasType(reply, "(a" WL_WINDOW_TYPE ")")) {
        return std::nullopt;
    }
    GVariant* windows = g_variant_get_child_value(reply, 0);
    auto result = windowsIn(windows);
    g_variant_unref(windows);
    return result;
}

// The children are 0 revision, 1 windows, 2 focused window, 3 desktop size. The type must match in
// full, so an answer with one more field gives nullopt even if its revision is right.
std::optional<ShellSnapshot> snapshotFrom(GVariant* reply) {
    if (!hasType(reply, "(ua" WL_WINDOW_TYPE "t(ii))")) {
        return std::nullopt;
    }
    ShellSnapshot snapshot;
    guint64 focus = 0;
    gint32 width = 0, height = 0;
    g_variant_get_child(reply, 0, "u", &snapshot.revision);
    g_variant_get_child(reply, 2, "t", &focus);
    g_variant_get_child(reply, 3, "(ii)", &width, &height);
    snapshot.focusWindow = focus;
    snapshot.desktopSize = {double(width), double(height)};
    GVariant* windows = g_variant_get_child_value(reply, 1);
    snapshot.windows = windowsIn(windows);
    g_variant_unref(windows);
    return snapshot;
}

std::optional<ShellWindow> changedWindowFrom(GVariant* parameters) {
    if (!hasType(parameters, "(" WL_WINDOW_TYPE ")")) {
        return std::nullopt;
    }
    GVariant* window = g_variant_get_child_value(parameters, 0);
    ShellWindow result = windowOf(window);
    g_variant_unref(window);
    return result;
}

std::optional<LeftPress> leftPressFrom(GVariant* parameters) {
    guint32 serial = 0;
    guint64 window = 0;
    gdouble x = 0, y = 0;
    gint64 time = 0;
    if (!unpack(parameters, "(utddx)", &serial, &window, &x, &y, &time)) {
        return std::nullopt;
    }
    return LeftPress{serial, window, {x, y}, MonotonicTime(time)};
}

// Here the window id comes before the serial, the reverse of leftPressFrom; t and u differ in
// width, so the pointers must follow the type string.
std::optional<WindowClosing> windowClosingFrom(GVariant* parameters) {
    guint64 window = 0;
    guint32 serial = 0;
    gint64 time = 0;
    if (!unpack(parameters, "(tux)", &window, &serial, &time)) {
        return std::nullopt;
    }
    return WindowClosing{window, serial, MonotonicTime(time)};
}

std::optional<LeftRelease> leftReleaseFrom(GVariant* parameters) {
    guint32 serial = 0;
    gint64 time = 0;
    if (!unpack(parameters, "(ux)", &serial, &time)) {
        return std::nullopt;
    }
    return LeftRelease{serial, MonotonicTime(time)};
}

std::optional<WindowId> focusWindowFrom(GVariant* parameters) {
    guint64 window = 0;
    if (!unpack(parameters, "(t)", &window)) {
        return std::nullopt;
    }
    return window;
}

std::optional<platform::Size> desktopSizeFrom(GVariant* parameters) {
    gint32 width = 0, height = 0;
    if (!unpack(parameters, "(ii)", &width, &height)) {
        return std::nullopt;
    }
    return platform::Size{double(width), double(height)};
}

// Has the same type as the desktop size, (ii), so the type check cannot tell the two apart; the
// caller must choose by signal name.
std::optional<platform::Point> menuOriginFrom(GVariant* parameters) {
    gint32 x = 0, y = 0;
    if (!unpack(parameters, "(ii)", &x, &y)) {
        return std::nullopt;
    }
    return platform::Point{double(x), double(y)};
}

}  // namespace wl::desktop::wayland
