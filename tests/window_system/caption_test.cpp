// The player window's caption as the window manager sees it (WM_NAME and _NET_WM_NAME, read with
// xprop): the name of the file last chosen in the dialog, alone, or really empty when none was
// ever chosen; the toolkit must not fill an empty caption with the program's name.
#include "real_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace {

using namespace std::chrono_literals;

struct CaptionCase {
    const char *name;
    // Each entry answers one run of the dialog: a path, or null for a cancel.
    std::vector<const char *> answers;
    const char *caption;
};

void PrintTo(const CaptionCase &c, std::ostream *out) {
    *out << c.name;
}

class Caption : public RealWindowsFixture, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Caption, TheWindowManagerSeesTheCaptionExactly) {
    for (const char *answer : GetParam().answers) {
        if (answer)
            dialog().choose(QString::fromUtf8(answer));
        else
            dialog().cancel();
        form1->btnLoadClick(form1->btnLoad);
    }
    processEventsFor(100ms);
    const std::string caption = GetParam().caption;
    EXPECT_EQ(form1->windowTitle().toStdString(), caption);
    const auto window = form1->winId();
    EXPECT_EQ(windowTextProperty(window, "WM_NAME"), caption);
    EXPECT_EQ(windowTextProperty(window, "_NET_WM_NAME"), caption);
}

INSTANTIATE_TEST_SUITE_P(
    RealWindowManager, Caption,
    ::testing::Values(CaptionCase{"CancelledBeforeAnyChoice", {nullptr}, ""},
                      CaptionCase{"AChosenFile", {"/tmp/some folder/Tune one.xm"}, "Tune one.xm"},
                      CaptionCase{"CancelledAfterAChoice", {"/tmp/a.ogg", nullptr}, "a.ogg"}),
    [](const auto &info) { return std::string(info.param.name); });

// The program's own message boxes are captioned with its name, as the program makes them.
TEST_F(RealWindowsFixture, AMessageBoxShowsTheProgramsName) {
    dialog().cancel();
    form1->btnLoadClick(form1->btnLoad); // the player window's caption is empty now
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), "text",
                    QMessageBox::Ok, form1.get());
    box.show();
    ASSERT_TRUE(processEventsUntil([&] { return box.windowHandle()->isExposed(); }));
    EXPECT_EQ(windowTextProperty(box.winId(), "_NET_WM_NAME"), "Velmorinth");
    EXPECT_EQ(windowTextProperty(box.winId(), "WM_NAME"), "Velmorinth");
}

} // namespace
