// The command line: velmorinth [--help] [--version] [FILE...]. Qt's own options (-platform,
// -display, -style ...) pass through to the application object. Parsed before any window or
// display exists, so --help and --version work without one.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Invalid };
    Action action = Action::Run;
    // File arguments in the order given; the first is played.
    std::vector<std::string> files;
    // The user chose a platform with -platform.
    bool platformChosen = false;
    // For Invalid: what is wrong, for the error message.
    std::string problem;
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string> &arguments);

std::string usageText();
std::string versionText();

// A file argument as an absolute local path: relative paths are taken from `workingDirectory` and
// file: URIs are decoded. Empty for a URI of another scheme (nothing of the network is opened).
std::optional<QString> localFileArgument(const QString &argument, const QString &workingDirectory);
