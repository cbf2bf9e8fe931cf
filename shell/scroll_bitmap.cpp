#include "scroll_bitmap.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace {
// Where the whole picture lands in the temporary image.
QPoint shiftedOrigin(uint8_t direction, int n) {
    switch (direction) {
    case sdLeft:
        return {-n, 0};
    case sdRight:
        return {n, 0};
    case sdUp:
        return {0, -n};
    default:
        return {0, n};
    }
}

// The strip that falls off the picture, and where it comes back in.
struct WrapCopy {
    QRect from;
    QPoint to;
};

WrapCopy wrappedStrip(uint8_t direction, int n, int w, int h) {
    switch (direction) {
    case sdLeft:
        return {QRect(0, 0, n, h), QPoint(w - n, 0)};
    case sdRight:
        return {QRect(w - n, 0, n, h), QPoint(0, 0)};
    case sdUp:
        return {QRect(0, 0, w, n), QPoint(0, h - n)};
    default:
        return {QRect(0, h - n, w, n), QPoint(0, 0)};
    }
}
} // namespace

void ScrollBitmap(QImage &bitmap, uint8_t direction, int32_t amount, bool wrap) {
    if (bitmap.isNull() || direction > sdDown) return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    QImage shifted(w, h, QImage::Format_RGB888);
    if (!wrap) shifted.fill(Qt::black);
    {
        QPainter painter(&shifted);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(shiftedOrigin(direction, amount), bitmap);
        if (wrap) {
            const WrapCopy strip = wrappedStrip(direction, amount, w, h);
            painter.drawImage(strip.to, bitmap, strip.from);
        }
    }
    QPainter back(&bitmap);
    back.setCompositionMode(QPainter::CompositionMode_Source);
    back.drawImage(0, 0, shifted);
}
