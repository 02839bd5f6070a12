#include "platform/desktop/qt/QtImages.h"

#include <QFile>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/desktop/qt/QtImage.h"

// The resources live in a static library; naming the initialiser here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void initStatusImageResources() {
    Q_INIT_RESOURCE(status_images);
}

namespace wl::desktop::qt {

namespace {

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
    const QString path =
        QStringLiteral(":/wickerlane/status/%1.svg")
            .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!QFile::exists(path)) {
        return nullptr;
    }
    const QSize natural = QImageReader(path).size();
    const platform::Size size{natural.isValid() ? natural.width() : 24.0,
                              natural.isValid() ? natural.height() : 24.0};
    return std::make_shared<QtImage>(QIcon(path), std::string(name), size);
}

}  // namespace wl::desktop::qt
