/*
 * Passes questions about the icon on to a real QIcon, which icon() obtains at the first of them.
 * The finder and its result live in one block that clone() hands on, so whichever copy asks first
 * does the search for the others too. That block has no lock, so the copies must not be used from
 * several threads at once.
 */
#include "platform/desktop/qt/DeferredIconEngine.h"

#include <utility>

namespace wl::desktop::qt {

DeferredIconEngine::DeferredIconEngine(Finder find)
    : shared_(std::make_shared<Shared>(Shared{std::move(find), std::nullopt})) {}

DeferredIconEngine::DeferredIconEngine(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)) {}

const QIcon& DeferredIconEngine::icon() {
    if (!shared_->found) {
        // A missing finder gives a null icon; that result is kept like any other, so a fruitless
        // search is not repeated.
        shared_->found = shared_->find ? shared_->find() : QIcon();
        // Releases whatever the finder captured; it is not called again once `found` is set.
        shared_->find = nullptr;
    }
    return *shared_->found;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                               QIcon::State state) {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().pixmap(size, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                         qreal scale) {
    return icon().pixmap(size, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName() {
    return icon().name();
}

// Runs the finder too, since only the found icon can tell.
bool DeferredIconEngine::isNull() {
    return icon().isNull();
}

// A fixed name, so asking for it does not start the search.
QString DeferredIconEngine::key() const {
    return QStringLiteral("wickerlane-deferred");
}

QIconEngine* DeferredIconEngine::clone() const {
    return new DeferredIconEngine(shared_);
}

}  // namespace wl::desktop::qt
