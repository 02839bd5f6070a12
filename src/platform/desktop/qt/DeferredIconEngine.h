#pragma once

#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <memory>
#include <optional>

namespace wl::desktop::qt {

// An icon that is found only when first drawn or asked about, then stands for what was found. A
// menu build hands out the icon of every installed application, but only the rows the user scrolls
// to are ever drawn: finding a theme icon searches the theme's folders, and reading its picture
// decodes a file, neither of which should happen for a thousand icons at start-up. Copies of the
// icon share what was found.
class DeferredIconEngine : public QIconEngine {
public:
    using Finder = std::function<QIcon()>;
    explicit DeferredIconEngine(Finder find);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    struct Shared {
        Finder find;
        std::optional<QIcon> found;
    };
    explicit DeferredIconEngine(std::shared_ptr<Shared> shared);
    const QIcon& icon();

    std::shared_ptr<Shared> shared_;
};

}  // namespace wl::desktop::qt
