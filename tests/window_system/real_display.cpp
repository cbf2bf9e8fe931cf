/*
 * Runs the player window tests on a real X display when one can be reached, switching Qt to the
 * xcb platform in a static initializer before the application object exists. Helpers pump the
 * event loop until a condition holds or time runs out, move and click the real pointer through
 * xdotool, and read X window properties through xprop. RealWindowsFixture takes the display lock
 * before PlayerWindowFixture builds the windows, and destroys the windows before the lock is
 * released.
 */
#include "real_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

namespace {

// The server must answer xdpyinfo and both tools must be found; any failure leaves the runner's
// offscreen platform in place.
bool displayReachable() {
    return qEnvironmentVariableIsSet("DISPLAY") && testing_support::run("xdpyinfo") &&
           testing_support::run("command -v xdotool") && testing_support::run("command -v xprop");
}

// Chosen before main, so before the test application is made: the test runner sets the offscreen
// platform for every test program.
const bool xcbChosen = [] {
    if (!displayReachable()) return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

} // namespace

bool onRealDisplay() {
    return xcbChosen;
}

bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Each pass handles up to 20 ms of events and then sleeps 10 ms, so the condition is
        // checked about every 30 ms. It is checked before the timeout, so a condition that first
        // holds on the last pass still counts.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition()) return true;
        if (clock.elapsed() >= timeout.count()) return false;
        QThread::msleep(10);
    }
}

void processEventsFor(std::chrono::milliseconds duration) {
    // The condition never holds, so this always runs for the full duration.
    processEventsUntil([] { return false; }, duration);
}

bool clickOnScreen(QPoint global) {
    // Without --sync, which waits for ever when the pointer is already there.
    return testing_support::run("xdotool mousemove " + std::to_string(global.x()) + " " +
                                std::to_string(global.y()) + " click 1");
}

std::optional<std::string> windowTextProperty(unsigned long window, const std::string &property) {
    const auto line =
        testing_support::commandOutput("xprop -id " + std::to_string(window) + " " + property);
    // "NAME(TYPE) = "value"" when set; "NAME:  not found." when not.
    if (!line) return std::nullopt;
    // For example, WM_NAME(STRING) = "Player" yields "Player" plus a newline; trimming and
    // unquoting then leave Player.
    const auto equals = line->find(" = ");
    if (equals == std::string::npos) return std::nullopt;
    std::string value = line->substr(equals + 3);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

void RealWindowsFixture::SetUp() {
    SKIP_WITHOUT_REAL_DISPLAY();
    // The lock is taken only after the skip check and is held until TearDown.
    display_.emplace();
    PlayerWindowFixture::SetUp();
    ASSERT_EQ(startup, StartupResult::Ok);
    form2->show();
    ASSERT_TRUE(processEventsUntil([this] {
        return form1->isVisible() && form1->windowHandle()->isExposed() &&
               QApplication::activeWindow() == form1.get();
    })) << "the player window did not come up active";
}

void RealWindowsFixture::TearDown() {
    // The global pointers are cleared too, so nothing refers to the destroyed windows.
    form1.reset();
    form2.reset();
    Form1 = nullptr;
    Form2 = nullptr;
    // Pending events from the destroyed windows are handled while the display is still held.
    QCoreApplication::processEvents();
    display_.reset();
}
