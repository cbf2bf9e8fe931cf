// When the player window's activation handler runs: at its first showing and whenever the focus
// comes to it from the background window, but not when one of the program's own dialogs closes.
#include "player_window_fixture.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

class ActivationTest : public PlayerWindowFixture {
  protected:
    // The activation handler rebuilds the effect chain: count its rebuilds.
    long activations() const {
        return std::count(engine.calls.begin(), engine.calls.end(), "FSOUND_FX_Disable(-1000)");
    }
    // Activates `window` and waits until the focus settles on `settlesOn`.
    static void activate(QWidget &window, QWidget *settlesOn = nullptr) {
        const QWindow *expected = (settlesOn ? settlesOn : &window)->windowHandle();
        bool reached = false;
        const auto watch =
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [&](QWindow *focus) {
                reached = reached || focus == window.windowHandle();
            });
        window.activateWindow();
        for (int round = 0; round < 50 && !(reached && QGuiApplication::focusWindow() == expected);
             ++round)
            QCoreApplication::processEvents();
        QObject::disconnect(watch);
        ASSERT_TRUE(reached);
        ASSERT_EQ(QGuiApplication::focusWindow(), expected);
    }
    void TearDown() override {
        form1->hide();
        form2->hide();
        QCoreApplication::processEvents();
    }
};

TEST_F(ActivationTest, RunsAtFirstShowingAndAfterTheBackgroundWasActiveOnly) {
    ASSERT_EQ(startup, StartupResult::Ok);
    engine.clearCalls();
    form2->show();
    form1->show();
    activate(*form1);
    EXPECT_EQ(activations(), 1);

    // A window of the program's own (a message box, the file dialog) comes and goes.
    QWidget dialog;
    dialog.show();
    activate(dialog);
    activate(*form1);
    EXPECT_EQ(activations(), 1);

    // The background window hands the focus on to the player window.
    activate(*form2, form1.get());
    EXPECT_EQ(activations(), 2);
}
