#include "scroll_bitmap.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Moves `count` items of `size` bytes at `data` by `by` items toward the end (or toward the start
// with `towardStart`); what falls off comes back at the other end with `wrap`, else black.
void shiftItems(uchar *data, size_t count, size_t size, size_t by, bool towardStart, bool wrap,
                std::vector<uchar> &spare) {
    const size_t kept = (count - by) * size;
    const size_t moved = by * size;
    uchar *keptFrom = towardStart ? data + moved : data;
    uchar *keptTo = towardStart ? data : data + moved;
    uchar *strip = towardStart ? data + kept : data;
    if (wrap) {
        spare.assign(towardStart ? data : data + kept, (towardStart ? data : data + kept) + moved);
    }
    std::memmove(keptTo, keptFrom, kept);
    if (!wrap) {
        const QRgb black = qRgb(0, 0, 0);
        for (size_t i = 0; i < by * size / sizeof(QRgb); ++i)
            std::memcpy(strip + i * sizeof(QRgb), &black, sizeof(QRgb));
        return;
    }
    std::memcpy(strip, spare.data(), moved);
}

// The picture the background shows: 32-bit pixels without alpha, moved in place (one memmove
// instead of two conversions through a 24-bit copy: the same pixels, a tenth of the work).
bool scrollInPlace(QImage &bitmap, uint8_t direction, int32_t amount, bool wrap) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    const bool vertical = direction == sdUp || direction == sdDown;
    if (bitmap.format() != QImage::Format_RGB32 || amount < 0 || amount > (vertical ? h : w))
        return false;
    if (amount == 0) return true;
    std::vector<uchar> spare;
    const bool towardStart = direction == sdUp || direction == sdLeft;
    const auto by = static_cast<size_t>(amount);
    if (vertical) {
        const auto line = static_cast<size_t>(bitmap.bytesPerLine());
        shiftItems(bitmap.bits(), static_cast<size_t>(h), line, by, towardStart, wrap, spare);
        return true;
    }
    for (int y = 0; y < h; ++y)
        shiftItems(bitmap.scanLine(y), static_cast<size_t>(w), sizeof(QRgb), by, towardStart, wrap,
                   spare);
    return true;
}
} // namespace

void ScrollBitmap(QImage &bitmap, uint8_t direction, int32_t amount, bool wrap) {
    if (bitmap.isNull() || direction > sdDown) return;
    if (scrollInPlace(bitmap, direction, amount, wrap)) return;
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
