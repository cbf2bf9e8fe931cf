// The player places its two windows itself, which Wayland does not let applications do. In a
// Wayland session that also offers X (XWayland), the program therefore runs on X unless the user
// chose a platform (QT_QPA_PLATFORM or -platform).
#pragma once

#include <functional>
#include <optional>
#include <string>

// Reads an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char *name)>;

bool shouldRunOnXWayland(const EnvironmentLookup &environment, bool platformArgument);

// The process's own environment.
std::optional<std::string> processEnvironment(const char *name);
