#include "command_line.h"

#include "local_file.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Options of QGuiApplication and QApplication, and of the X11 platform, that take a value.
constexpr std::array QtValueOptions = {
    "platform"sv,      "platformpluginpath"sv,
    "platformtheme"sv, "plugin"sv,
    "qmljsdebugger"sv, "qwindowgeometry"sv,
    "qwindowicon"sv,   "qwindowtitle"sv,
    "session"sv,       "display"sv,
    "geometry"sv,      "name"sv,
    "title"sv,         "visual"sv,
    "style"sv,         "stylesheet"sv,
};
// ... and those that stand alone.
constexpr std::array QtFlagOptions = {
    "reverse"sv, "widgetcount"sv, "nograb"sv, "dograb"sv, "sync"sv,
};

template <std::size_t N>
bool among(const std::array<std::string_view, N> &names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

CommandLine invalid(std::string problem) {
    CommandLine result;
    result.action = CommandLine::Action::Invalid;
    result.problem = std::move(problem);
    return result;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments) {
    CommandLine result;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" is a name like any other.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            result.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        // Qt takes its options with one dash or two, the value as the next argument or after '='.
        std::string_view name(argument);
        name.remove_prefix(argument.rfind("--", 0) == 0 ? 2 : 1);
        const std::size_t equals = name.find('=');
        const std::string_view bare = name.substr(0, equals);
        if (among(QtValueOptions, bare)) {
            if (equals == std::string_view::npos && ++i == arguments.size())
                return invalid("option '" + argument + "' needs a value");
            if (bare == "platform") result.platformChosen = true;
            continue;
        }
        if (equals == std::string_view::npos && among(QtFlagOptions, bare)) continue;
        return invalid("unknown option '" + argument + "'");
    }
    return result;
}

std::string usageText() {
    return "Usage: velmorinth [OPTION]... [FILE]...\n"
           "Plays the first FILE: a module song (MOD, S3M, XM, IT ...), a MIDI file, or a WAV,\n"
           "MP2/MP3, Ogg Vorbis or WMA stream. When a Velmorinth player is already running, it\n"
           "plays FILE instead and comes to the front.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Qt's options (-platform, -display, -style, ...) are understood as well.\n";
}

std::string versionText() {
    return "velmorinth " VELMORINTH_VERSION "\n";
}

std::optional<QString> localFileArgument(const QString &argument, const QString &workingDirectory) {
    // Only something that starts like a URI ("scheme:") is read as one; "a:b.ogg" with a
    // one-letter "scheme" stays a file name, as does anything with a slash before the colon.
    const QUrl url(argument, QUrl::StrictMode);
    const bool uri = url.isValid() && url.scheme().size() > 1 &&
                     argument.indexOf(QLatin1Char('/')) > argument.indexOf(QLatin1Char(':'));
    if (uri) return localFileOf(url);
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument));
}
