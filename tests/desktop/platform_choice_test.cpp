// The platform choice: a Wayland session with XWayland runs the player on X, unless the user
// chose a platform; every other session keeps Qt's own choice.
#include "platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

// name labels and names each case; environment lists the variables that are set; platformArgument
// says whether a platform was given on the command line; onX is the expected answer.
struct Case {
    const char *name;
    std::map<std::string, std::string> environment;
    bool platformArgument;
    bool onX;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class PlatformChoice : public ::testing::TestWithParam<Case> {};

TEST_P(PlatformChoice, RunsOnXWaylandOnlyWhenWaylandAndXAreThereAndNothingWasChosen) {
    const Case &c = GetParam();
    // An absent variable gives nullopt and a present one its value, even when empty, so the cases
    // can tell unset from empty: an empty DISPLAY means there is no XWayland, while an empty
    // QT_QPA_PLATFORM means no platform was chosen.
    const EnvironmentLookup lookup = [&c](const char *name) -> std::optional<std::string> {
        const auto it = c.environment.find(name);
        if (it == c.environment.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(shouldRunOnXWayland(lookup, c.platformArgument), c.onX);
}

// Either XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY alone marks a Wayland session; running on X
// also needs a non-empty DISPLAY and no platform chosen in the environment or on the command line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformChoice,
    ::testing::Values(
        Case{"WaylandSessionWithXWayland",
             {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
             false,
             true},
        Case{"WaylandDisplayAlone",
             {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
             false,
             true},
        Case{"SessionTypeAlone", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, false, true},
        Case{"NoXWayland",
             {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             false,
             false},
        Case{"EmptyDisplay",
             {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}},
             false,
             false},
        Case{"UserChoseWaylandInTheEnvironment",
             {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
             false,
             false},
        Case{"EmptyPlatformVariableIsNoChoice",
             {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
             false,
             true},
        Case{"UserChoseOnTheCommandLine",
             {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
             true,
             false},
        Case{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false, false},
        Case{"NoSessionAtAll", {}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
