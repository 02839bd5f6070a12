#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QString>

namespace wl::desktop::qt {

// One of Wickerlane's own images, drawn from pictures of its drawing made at build time at fixed
// sides ("<folder>/<side>.png"). A picture is read only when the image is drawn, from the smallest
// side that covers the size asked for, and scaled to exactly that size (the largest square that
// fits), so the image draws at any size as its drawing did. Pictures are read with the PNG reader
// alone: letting Qt find the format would load every image format plugin to ask each whether it
// reads PNG, the SVG renderer among them, and a loaded plugin stays for the rest of the run.
class StatusPictureEngine : public QIconEngine {
public:
    // `sides` ascending, not empty.
    StatusPictureEngine(QString folder, QList<int> sides);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    // At the actual size for `asked`; a null pixmap for an empty size or a picture that cannot be
    // read.
    QPixmap pixmap(const QSize& asked, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    // None: like a drawing, the image has no preferred sizes.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    int sideCovering(const QSize& size) const;

    QString folder_;
    QList<int> sides_;
};

}  // namespace wl::desktop::qt
