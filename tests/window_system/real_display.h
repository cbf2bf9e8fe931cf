// The player's two windows built in this process (with the recording engine and the other fakes)
// and shown on the real X display under its window manager, for behaviour that only the window
// system decides: where a real mouse click puts the keyboard focus, what the window manager sees
// as a window's title, which pixels reach the screen. Without a display the tests are skipped.
#pragma once

#include "display_lock.h"
#include "player_window_fixture.h"
#include "test_files.h"

#include <QPoint>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The test program runs on the X display (this is settled before the application object exists).
bool onRealDisplay();

// Processes events until `condition` holds or `timeout` has passed; whether it held.
bool processEventsUntil(const std::function<bool()> &condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Processes events for `duration`.
void processEventsFor(std::chrono::milliseconds duration);

// A left click of the real mouse at a point of the screen, through the X server.
bool clickOnScreen(QPoint global);

// A text property of an X window as xprop prints it, quotes removed; nothing when the window has
// no such property.
std::optional<std::string> windowTextProperty(unsigned long window, const std::string &property);

class RealWindowsFixture : public PlayerWindowFixture {
  protected:
    // Takes the display, builds the windows, shows the background window (which brings the player
    // window in front of it) and waits until the player window is exposed and active.
    void SetUp() override;
    // The windows go before the display is given back.
    void TearDown() override;

  private:
    std::optional<testing_support::DisplayLock> display_;
};

#define SKIP_WITHOUT_REAL_DISPLAY()                                                                \
    if (!onRealDisplay())                                                                          \
    GTEST_SKIP() << "needs an X display with a window manager and xdotool "                        \
                    "(scripts/services.sh start_display)"
