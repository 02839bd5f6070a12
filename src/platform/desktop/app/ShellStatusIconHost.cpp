/*
 * Passes the status icon to the WaylandDesktop as PNG bytes and keeps the press and approach
 * subscriptions as members. Each press also records its position, which menuPosition() gives out
 * later.
 */
#include "platform/desktop/app/ShellStatusIconHost.h"

#include <QBuffer>
#include <QCursor>
#include <QPixmap>
#include <cmath>

namespace wl::desktop::app {

namespace {

// The top bar shows icons at 16 logical pixels; this leaves room for scaled screens.
constexpr int kPictureSize = 64;

}  // namespace

ShellStatusIconHost::ShellStatusIconHost(wayland::WaylandDesktop& desktop) : desktop_(desktop) {}

void ShellStatusIconHost::setIcon(const QIcon& icon) {
    QPixmap picture = icon.pixmap(kPictureSize, kPictureSize);
    // An icon with nothing to draw gives a null pixmap, which can't be encoded, so a transparent
    // picture goes out instead.
    if (picture.isNull()) {
        picture = QPixmap(kPictureSize, kPictureSize);
        picture.fill(Qt::transparent);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    desktop_.setStatusIcon(std::vector<std::uint8_t>(png.begin(), png.end()));
}

void ShellStatusIconHost::onClicked(std::function<void(QPoint)> clicked) {
    pressed_ =
        desktop_.onStatusIconPressed([this, clicked = std::move(clicked)](platform::Point origin) {
            // Rounded, not truncated: 10.6 becomes 11. Stored before the callback runs, so
            // menuPosition() called from there already gives this press.
            lastMenuPosition_ = QPoint(static_cast<int>(std::lround(origin.x)),
                                       static_cast<int>(std::lround(origin.y)));
            clicked(*lastMenuPosition_);
        });
}

void ShellStatusIconHost::onApproached(std::function<void()> approached) {
    approached_ = approached ? desktop_.onStatusIconApproached(std::move(approached))
                             : platform::Subscription();
}

QPoint ShellStatusIconHost::menuPosition() const {
    // Until the first press there is no stored position, and the pointer's place stands in.
    return lastMenuPosition_.value_or(QCursor::pos());
}

}  // namespace wl::desktop::app
