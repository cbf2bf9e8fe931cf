// The stretched picture shows exactly what QPainter's own scaling shows, also where it writes the
// window's rows itself: growing and shrinking, at an offset in its window, cut off by the window's
// edge, for part of the widget only, and after the picture has scrolled.
#include "scroll_bitmap.h"
#include "stretched_image.h"
#include "test_application.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every pixel a colour of its own, so any misplaced pixel shows.
QImage numbered(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y + 5) % 256));
    return image;
}

// What QPainter shows for `picture` stretched over `size`.
QImage painterScaled(const QImage &picture, QSize size) {
    QImage shown(size, QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.drawImage(shown.rect(), picture);
    return shown;
}

struct StretchCase {
    QSize picture, widget, window;
};

void PrintTo(const StretchCase &c, std::ostream *out) {
    *out << c.picture.width() << "x" << c.picture.height() << " over " << c.widget.width() << "x"
         << c.widget.height() << " in " << c.window.width() << "x" << c.window.height();
}

constexpr QPoint Place(7, 4); // the widget's place in its window

class StretchedImageTest : public testing::TestWithParam<StretchCase> {
  protected:
    void SetUp() override {
        window.setFixedSize(GetParam().window);
        image->setGeometry(QRect(Place, GetParam().widget));
        image->picture = numbered(GetParam().picture);
        window.show();
        QApplication::processEvents();
        image->repaint();
    }
    // The widget's pixels in the window's backing store, where they lie inside the window.
    QImage inStore() const {
        const auto *store = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
        if (!store) return {};
        return store->copy(QRect(Place, image->size()) & store->rect());
    }
    QImage expected() const {
        const QImage whole = painterScaled(image->picture, image->size());
        return whole.copy(QRect(QPoint(0, 0), inStore().size()));
    }

    QApplication &application = testApplication(); // before any widget
    QWidget window;
    StretchedImage *image = new StretchedImage(&window);
};

TEST_P(StretchedImageTest, ItsWindowShowsThePaintersScaling) {
    EXPECT_TRUE(image->lastPaintDirect());
    ASSERT_FALSE(inStore().isNull());
    EXPECT_EQ(inStore(), expected());
}

TEST_P(StretchedImageTest, APartialRepaintAfterAScrollChangesOnlyThatPart) {
    const QImage before = inStore();
    for (int step = 0; step < 3; ++step)
        ScrollBitmap(image->picture, sdDown, 1, true);
    const QRect part(image->width() / 4, image->height() / 3, image->width() / 2,
                     image->height() / 2);
    image->repaint(part);
    EXPECT_TRUE(image->lastPaintDirect());
    const QImage after = inStore(), now = expected();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb want = part.contains(x, y) ? now.pixel(x, y) : before.pixel(x, y);
            ASSERT_EQ(after.pixel(x, y), want) << "at " << x << "," << y;
        }
}

// Painted anywhere else (here into an image), the painter does the scaling.
TEST_P(StretchedImageTest, RenderedElsewhereItShowsThePaintersScalingToo) {
    QImage target(image->size(), QImage::Format_RGB32);
    image->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_FALSE(image->lastPaintDirect());
    EXPECT_EQ(target, painterScaled(image->picture, image->size()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchedImageTest,
                         testing::Values(StretchCase{{372, 255}, {980, 550}, {970, 521}},
                                         StretchCase{{7, 5}, {23, 11}, {40, 20}},
                                         StretchCase{{40, 30}, {17, 13}, {30, 30}},
                                         StretchCase{{16, 16}, {16, 16}, {30, 30}}));

} // namespace
