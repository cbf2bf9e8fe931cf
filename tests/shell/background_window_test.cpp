// The background window: its frame and picture, the scroll step, and how the player window
// drives it (moves, hiding, the "Backround" switch).
#include "player_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The program's windows start through the player fixture, and a clean startup is required. The
// embedded picture, converted to RGB32, is kept as the reference that every picture check compares
// against.
class BackgroundWindow : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        PlayerWindowFixture::SetUp();
        ASSERT_EQ(startup, StartupResult::Ok);
        // Conversion to RGB32 puts the reference in a fixed pixel format, so whole images and
        // single scanlines can be compared directly.
        loaded = QImage(QStringLiteral(":/BACKROUND")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(loaded.isNull());
    }
    QImage &picture() { return form2->Image1->picture; }
    void clickBackround() {
        form1->Backround->click(); // toggles and emits clicked, as a user's click does
    }
    QImage loaded;
};

TEST_F(BackgroundWindow, IsABorderlessTealWindowWithTheStretchedPictureAndARunningTimer) {
    EXPECT_TRUE(backgroundMessages.empty());
    EXPECT_TRUE(form2->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form2->size(), QSize(970, 521));
    EXPECT_EQ(form2->palette().color(QPalette::Window), QColor(0, 128, 128));
    // The picture's label is 980 x 550, larger than the 970 x 521 frame, so the stretched picture
    // runs past the window's edges.
    EXPECT_EQ(form2->Image1->geometry(), QRect(0, 0, 980, 550));
    EXPECT_EQ(picture().size(), QSize(372, 255));
    EXPECT_EQ(picture(), loaded);
    EXPECT_TRUE(form2->Timer2->isActive());
    EXPECT_EQ(form2->Timer2->interval(), 2000);
}

TEST_F(BackgroundWindow, OneTickMovesEveryRowDownAndTheBottomRowToTheTop) {
    // Through the timer's own signal, so the connection is tested too.
    ASSERT_TRUE(QMetaObject::invokeMethod(form2->Timer2, "timeout", Qt::DirectConnection));
    const QImage &now = picture();
    for (int row = 0; row < 255; ++row) {
        // Each tick moves every row down by one and wraps the bottom row to the top. Row 0 now
        // holds row 254, and row 1 holds row 0.
        const int from = (row + 254) % 255;
        ASSERT_EQ(0, memcmp(now.constScanLine(row), loaded.constScanLine(from),
                            static_cast<size_t>(now.bytesPerLine())))
            << "row " << row << " should be row " << from;
    }
}

TEST_F(BackgroundWindow, After255TicksThePictureIsBackAsLoaded) {
    for (int tick = 0; tick < 255; ++tick) {
        // The slot is called directly here; the previous test covers the timer's signal
        // connection.
        form2->Timer2Timer(form2->Timer2);
        if (tick == 100) {
            // A check partway through shows the picture really moved, so equality at the end is
            // not the result of a picture that never scrolls.
            ASSERT_NE(picture(), loaded);
        }
    }
    EXPECT_EQ(picture(), loaded);
}

TEST_F(BackgroundWindow, TheSwitchTurnsTranslucencyScrollingAndPictureOffAndOnTogether) {
    ASSERT_TRUE(form1->Backround->isChecked());
    // One tick is taken before switching, so any reset of the scroll offset by the switch would
    // show in the final comparison.
    form2->Timer2Timer(nullptr);
    const QImage shifted = picture();

    clickBackround();
    EXPECT_DOUBLE_EQ(form1->windowOpacity(), 1.0);
    EXPECT_FALSE(form2->Timer2->isActive());
    EXPECT_TRUE(form2->Image1->isHidden());

    clickBackround();
    // 230 / 255 is about 0.902. The 0.005 tolerance allows the opacity read back to differ
    // slightly from the value set.
    EXPECT_NEAR(form1->windowOpacity(), 230.0 / 255.0, 0.005);
    EXPECT_TRUE(form2->Timer2->isActive());
    EXPECT_FALSE(form2->Image1->isHidden());
    // Switching does not reset the scroll offset.
    EXPECT_EQ(picture(), shifted);
}

TEST_F(BackgroundWindow, ActivationShowsThePlayerWindow) {
    ASSERT_FALSE(form1->isVisible());
    form2->FormActivate(form2.get());
    EXPECT_TRUE(form1->isVisible());
}

TEST_F(BackgroundWindow, ShowingItAtStartShowsThePlayerWindow) {
    ASSERT_FALSE(form1->isVisible());
    form2->show();
    QCoreApplication::processEvents(); // its activation and first paint
    EXPECT_TRUE(form1->isVisible());
}

TEST_F(BackgroundWindow, ClosingItEndsTheProgramEvenWhileThePlayerWindowShows) {
    form2->show();
    form1->show();
    bool gaveUp = false;
    // Posted with a zero delay, so the close runs inside exec(), once the event loop is going.
    QTimer::singleShot(0, form2.get(), [&] { form2->close(); });
    // Only reached when closing the background window did not end the event loop.
    QTimer::singleShot(20000, qApp, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(gaveUp);
}

// FormMoved leaves the background window where it is until the player window shows; after that,
// the background window takes the player window's exact position.
TEST_F(BackgroundWindow, FollowsThePlayerWindowOnlyWhileItShows) {
    const QPoint start = form2->pos();
    form1->move(start + QPoint(40, 30));
    form1->FormMoved();
    EXPECT_EQ(form2->pos(), start) << "a move before the player window shows";

    form2->show();
    form1->show();
    form1->move(QPoint(123, 45));
    form1->FormMoved();
    EXPECT_EQ(form2->pos(), form1->pos());
}

TEST_F(BackgroundWindow, HidesWithThePlayerWindow) {
    form2->show();
    form1->show();
    form1->hide();
    EXPECT_FALSE(form2->isVisible());
}

TEST_F(BackgroundWindow, StaysWhileThePlayerWindowIsMinimised) {
    form2->show();
    form1->show();
    form1->showMinimized();
    // processEvents delivers the minimise state change before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form2->isVisible());
    form1->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(form2->isVisible());
}

} // namespace
