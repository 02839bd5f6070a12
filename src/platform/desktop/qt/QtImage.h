#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

#include "platform/Images.h"

namespace wl::desktop::qt {

// An image backed by a QIcon, so that vector resources and theme icons stay crisp at whatever
// size a panel or a menu row asks for.
class QtImage : public platform::Image {
public:
    QtImage(QIcon icon, std::string description, platform::Size size);

    std::string description() const override { return description_; }
    platform::Size size() const override { return size_; }
    void setSize(platform::Size size) override { size_ = size; }

    const QIcon& icon() const { return icon_; }
    // The picture drawn at the stored size for a screen with this pixel ratio; a null pixmap when
    // the icon has no picture or the size is empty.
    QPixmap pixmap(qreal devicePixelRatio) const;

private:
    QIcon icon_;
    std::string description_;
    platform::Size size_;
};

// The QIcon behind an image of this backend; a null icon for null or foreign images.
QIcon iconOf(const platform::ImageRef& image);

}  // namespace wl::desktop::qt
