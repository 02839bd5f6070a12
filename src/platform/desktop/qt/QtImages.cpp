#include "platform/desktop/qt/QtImages.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/StatusPictureEngine.h"

// The resources live in a static library; naming the initialiser here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void initStatusImageResources() {
    Q_INIT_RESOURCE(status_images);
}

namespace wl::desktop::qt {

namespace {

// The drawings are made on a 24-pixel grid.
constexpr double kNaturalSide = 24;

bool isPlainResourceName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

QtImages::QtImages() {
    initStatusImageResources();
}

platform::ImageRef QtImages::imageNamed(std::string_view name) {
    if (!isPlainResourceName(name)) {
        return nullptr;
    }
    const QString folder = QStringLiteral(":/wickerlane/status/") +
                           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Each picture is named by its side.
    QList<int> sides;
    for (const QString& picture : QDir(folder).entryList(QDir::Files)) {
        bool isSide = false;
        const int side = QFileInfo(picture).completeBaseName().toInt(&isSide);
        if (isSide && side > 0) {
            sides.push_back(side);
        }
    }
    if (sides.isEmpty()) {
        return nullptr;
    }
    std::sort(sides.begin(), sides.end());
    return std::make_shared<QtImage>(QIcon(new StatusPictureEngine(folder, std::move(sides))),
                                     std::string(name), platform::Size{kNaturalSide, kNaturalSide});
}

}  // namespace wl::desktop::qt
