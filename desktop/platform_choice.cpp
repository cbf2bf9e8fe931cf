/*
 * Reads every variable through the lookup passed in; processEnvironment is the lookup over the
 * real process environment.
 */
#include "platform_choice.h"

#include <cstdlib>

namespace {
bool setAndNotEmpty(const EnvironmentLookup &environment, const char *name) {
    const std::optional<std::string> value = environment(name);
    return value && !value->empty();
}
} // namespace

bool shouldRunOnXWayland(const EnvironmentLookup &environment, bool platformArgument) {
    // An explicit choice wins, and a QT_QPA_PLATFORM that is set but empty counts as no choice.
    if (platformArgument || setAndNotEmpty(environment, "QT_QPA_PLATFORM")) return false;
    const bool wayland = environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland") ||
                         setAndNotEmpty(environment, "WAYLAND_DISPLAY");
    // Wayland alone is not enough: without a non-empty DISPLAY there is no X to run on.
    return wayland && setAndNotEmpty(environment, "DISPLAY");
}

std::optional<std::string> processEnvironment(const char *name) {
    if (const char *value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}
