/*
 * Paints a picture stretched over the widget and, where it can, writes the pixels into the
 * window's backing-store image itself. learnSampling has QPainter scale a probe image whose pixels
 * encode their own coordinates, so the tables give the same source pixels the painter would pick.
 * paintDirect uses those tables, rebuilding them whenever the picture or widget size changes.
 * paintEvent falls back to QPainter::drawImage whenever paintDirect declines.
 */
#include "stretched_image.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace {
// A probe pixel names its own column (low 12 bits) and row (the 12 above).
constexpr int ProbeBits = 12;
// 4095, the largest coordinate a probe pixel can carry, which is why learnSampling skips bigger
// pictures.
constexpr uint32_t ProbeMask = (1u << ProbeBits) - 1;
} // namespace

StretchedImage::StretchedImage(QWidget *parent) : QWidget(parent) {
    // Every pixel is painted each time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StretchedImage::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // Reset first, so a null picture or the painter path reports false.
    lastPaintDirect_ = false;
    if (picture.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    if (paintDirect(painter, event->region())) {
        lastPaintDirect_ = true;
        return;
    }
    painter.drawImage(rect(), picture);
}

void StretchedImage::learnSampling() {
    sampledPicture_ = picture.size();
    sampledWidget_ = size();
    columnSource_.clear();
    rowSource_.clear();
    // The sizes are recorded before this check, so an oversized picture is not probed again on
    // every paint; the empty tables make paintDirect decline.
    if (picture.width() > int{ProbeMask} || picture.height() > int{ProbeMask}) return;
    QImage probe(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < probe.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(probe.scanLine(y));
        for (int x = 0; x < probe.width(); ++x)
            line[x] = 0xff000000u | (uint32_t(y) << ProbeBits) | uint32_t(x);
    }
    QImage shown(size(), QImage::Format_RGB32);
    // A zero-sized widget gives a null image here, leaving the tables empty and the painter path
    // in use.
    if (probe.isNull() || shown.isNull()) return;
    {
        QPainter painter(&shown);
        painter.drawImage(shown.rect(), probe);
    }
    columnSource_.resize(size_t(width()));
    rowSource_.resize(size_t(height()));
    const auto *top = reinterpret_cast<const QRgb *>(shown.constScanLine(0));
    for (int x = 0; x < width(); ++x)
        columnSource_[size_t(x)] = int(top[x] & ProbeMask);
    // Likewise the first column gives each row's source, taken from the upper 12 bits.
    for (int y = 0; y < height(); ++y)
        rowSource_[size_t(y)] = int(
            (reinterpret_cast<const QRgb *>(shown.constScanLine(y))[0] >> ProbeBits) & ProbeMask);
}

bool StretchedImage::paintDirect(QPainter &painter, const QRegion &region) {
    // Only into this window's own backing store, where the widget's place is known.
    QBackingStore *store = window()->backingStore();
    // A paint into anything else, such as a grab into a pixmap, goes through the painter.
    if (!store || painter.paintEngine()->paintDevice() != store->paintDevice()) return false;
    auto *target = dynamic_cast<QImage *>(store->paintDevice());
    // Copying QRgb words is only correct for 32-bit pixels with one device pixel per pixel.
    if (!target || target->devicePixelRatio() != 1.0 ||
        (target->format() != QImage::Format_RGB32 &&
         target->format() != QImage::Format_ARGB32_Premultiplied) ||
        picture.format() != QImage::Format_RGB32 || picture.devicePixelRatio() != 1.0)
        return false;

    if (sampledPicture_ != picture.size() || sampledWidget_ != size()) learnSampling();
    if (columnSource_.empty()) return false;

    // What this paint may touch, in the store's pixels: asked for, inside the store, inside the
    // widget and inside what the toolkit lets this widget paint.
    const QPoint offset = mapTo(window(), QPoint(0, 0));
    QRegion area = region.translated(offset) & target->rect() & rect().translated(offset);
    const QRegion allowed = painter.paintEngine()->systemClip();
    // An empty system clip means no restriction.
    if (!allowed.isEmpty()) area &= allowed;

    for (const QRect &part : area) {
        const int left = part.left() - offset.x();
        const size_t bytes = size_t(part.width()) * sizeof(QRgb);
        int lastSource = -1;
        const QRgb *lastLine = nullptr;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(target->scanLine(y)) + part.left();
            // Indexed by widget row, hence the offset is taken back out.
            const int source = rowSource_[size_t(y - offset.y())];
            if (source == lastSource) {
                // In a 300-row widget showing a 100-row picture, each picture row is stretched
                // once and copied to about two further rows.
                std::memcpy(line, lastLine, bytes);
            } else {
                const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(source));
                // Shifted by the widget-relative left edge, so columns[x] belongs to store column
                // part.left() + x.
                const int *columns = columnSource_.data() + left;
                for (int x = 0; x < part.width(); ++x)
                    line[x] = from[columns[x]];
            }
            lastSource = source;
            lastLine = line;
        }
    }
    // An empty area also counts as done, since nothing was left to paint.
    return true;
}
