// Velmorinth: the background window first (it is the main window: the run ends when it closes),
// then the player window, which brings the sound engine up. Before them: the command line, the
// platform choice on Wayland, and one player at a time (a second start hands its file over to the
// running player and ends). Then the player offers MPRIS on the session bus and plays the first
// file of its command line.
#include "background_window.h"
#include "command_line.h"
#include "desktop_names.h"
#include "floating_point_environment.h"
#include "media_player_service.h"
#include "platform_choice.h"
#include "player_window.h"
#include "session_bus.h"
#include "single_instance.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <optional>

// The shell's resources sit in a static library, which registers nothing by itself.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

// The first file argument that is a local file; the others are not played. A web address is not
// opened.
std::optional<QString> fileToPlay(const CommandLine &command) {
    for (const std::string &argument : command.files) {
        const QString text = QString::fromLocal8Bit(argument.c_str());
        if (const std::optional<QString> file = localFileArgument(text, QDir::currentPath()))
            return file;
        std::fprintf(stderr, "velmorinth: not a local file, not opened: %s\n", argument.c_str());
    }
    return std::nullopt;
}

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
    return icon;
}

int run(int argc, char **argv, const CommandLine &command) {
    QApplication app(argc, argv);
    initShellResources();
    QApplication::setApplicationName(QStringLiteral("Velmorinth"));
    // The title reaches message boxes through applicationDisplayName(), which falls back to the
    // name. Setting a display name as well would make the window system show "file — Velmorinth"
    // where the player window's caption is the file's name alone.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktop::ApplicationId));
    QApplication::setWindowIcon(programIcon());

    const std::optional<QString> file = fileToPlay(command);
    SessionBus &bus = sessionBus();
    const QString busName = QString::fromLatin1(desktop::MprisBusName);
    const bool onBus = bus.isConnected();
    if (onBus && bus.hasOwner(busName) && handOverToRunningPlayer(bus, file)) return 0;

    TForm2 background;
    Form2 = &background;
    TForm1 player;
    Form1 = &player;
    if (startPlayerWindow(player) == StartupResult::Fatal) return 1;

    MediaPlayerService service(player, bus);
    // Another player may have taken the name while this one was starting.
    if (onBus && !service.publish() && bus.hasOwner(busName) && handOverToRunningPlayer(bus, file))
        return 0;

    // Showing the main window shows the player window in front of it.
    background.show();
    if (file) service.requestOpen(*file);
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
    const CommandLine command = parseCommandLine({argv + 1, argv + argc});
    switch (command.action) {
    case CommandLine::Action::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Invalid:
        std::fprintf(stderr, "velmorinth: %s\n%s", command.problem.c_str(), usageText().c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    if (shouldRunOnXWayland(processEnvironment, command.platformChosen))
        qputenv("QT_QPA_PLATFORM", "xcb");

    const FloatingPointEnvironment engineFloatingPoint;
    const int code = run(argc, argv, command);
    Form1 = nullptr;
    Form2 = nullptr;
    return code;
}
