// Scrolling a picture in place: every direction, with and without wrap, on small synthetic images.
#include "scroll_bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every pixel a colour of its own, so any misplaced pixel shows.
QImage numbered(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    // Red grows 20 a column and green 20 a row, so colours stay distinct for columns and rows 0 to
    // 12. At x = 13, red is 10 + 260 = 270, which qRgb masks to 14, the same as x = 0.
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 + x * 20, 10 + y * 20, 100 + x + y));
    return image;
}

struct ScrollCase {
    uint8_t direction;
    int amount;
    bool wrap;
    // The pixel at (x, y) should end at (x + dx, y + dy). The check therefore reads the source
    // pixel at (x - dx, y - dy).
    int dx, dy; // where a pixel goes
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const ScrollCase &c, std::ostream *out) {
    *out << "direction " << int(c.direction) << ", amount " << c.amount
         << (c.wrap ? ", wrapping" : ", clipped");
}

std::string caseName(const ::testing::TestParamInfo<ScrollCase> &info) {
    static const char *names[] = {"Left", "Right", "Up", "Down"};
    // names is indexed by the direction value, so names match only if sdLeft, sdRight, sdUp and
    // sdDown are 0 to 3 in this order. Direction 4 is never a parameter here.
    return std::string(names[info.param.direction]) + "By" + std::to_string(info.param.amount) +
           (info.param.wrap ? "Wrapping" : "Clipped");
}

class ScrollBitmapCases : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBitmapCases, MovesEveryPixelAndFillsTheUncoveredStrip) {
    const ScrollCase c = GetParam();
    const int w = 7, h = 5;
    // The background's own format, and one that takes the general way.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(format);
        const QImage before = numbered(w, h, format);
        // QImage copies on write, so `before` keeps the original pixels after ScrollBitmap changes
        // `image`.
        QImage image = before;

        ScrollBitmap(image, c.direction, c.amount, c.wrap);

        ASSERT_EQ(image.size(), before.size());
        ASSERT_EQ(image.format(), format);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // With wrap, adding w or h before the modulo keeps the index non-negative.
                // Example: left by 3 on width 7, x = 5: sx = 8, and (8 + 7) % 7 = 1. Without wrap,
                // any source outside the picture must come out black.
                const int sx = x - c.dx, sy = y - c.dy;
                QRgb expected;
                if (c.wrap)
                    expected = before.pixel((sx + w) % w, (sy + h) % h);
                else if (sx < 0 || sx >= w || sy < 0 || sy >= h)
                    expected = qRgb(0, 0, 0);
                else
                    expected = before.pixel(sx, sy);
                EXPECT_EQ(image.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// The last two cases are whole-size extremes. Up by 5 with wrap on height 5 is a full turn that
// moves nothing. Left by 7 clipped on width 7 uncovers every column, so the whole picture turns
// black.
INSTANTIATE_TEST_SUITE_P(
    AllDirections, ScrollBitmapCases,
    ::testing::Values(ScrollCase{sdLeft, 1, true, -1, 0}, ScrollCase{sdRight, 1, true, 1, 0},
                      ScrollCase{sdUp, 1, true, 0, -1}, ScrollCase{sdDown, 1, true, 0, 1},
                      ScrollCase{sdLeft, 3, true, -3, 0}, ScrollCase{sdDown, 2, true, 0, 2},
                      ScrollCase{sdLeft, 1, false, -1, 0}, ScrollCase{sdRight, 2, false, 2, 0},
                      ScrollCase{sdUp, 2, false, 0, -2}, ScrollCase{sdDown, 1, false, 0, 1},
                      ScrollCase{sdUp, 5, true, 0, 0}, ScrollCase{sdLeft, 7, false, -7, 0}),
    caseName);

TEST(ScrollBitmap, AFullTurnBringsThePictureBack) {
    const QImage before = numbered(6, 9);
    QImage image = before;
    // Nine single steps down on a picture 9 rows high add up to one full turn. Likewise six steps
    // right on 6 columns.
    for (int i = 0; i < 9; ++i)
        ScrollBitmap(image, sdDown, 1, true);
    EXPECT_EQ(image, before);
    for (int i = 0; i < 6; ++i)
        ScrollBitmap(image, sdRight, 1, true);
    EXPECT_EQ(image, before);
}

TEST(ScrollBitmap, KeepsTheFormatOfTheGivenPicture) {
    QImage image = numbered(4, 4);
    ScrollBitmap(image, sdDown, 1, true);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
}

TEST(ScrollBitmap, LeavesAnEmptyPictureAndUnknownDirectionsAlone) {
    QImage empty;
    ScrollBitmap(empty, sdDown, 1, true);
    EXPECT_TRUE(empty.isNull());
    const QImage before = numbered(4, 4);
    QImage image = before;
    // 4 lies outside the four named directions.
    ScrollBitmap(image, 4, 1, true);
    EXPECT_EQ(image, before);
}

} // namespace
