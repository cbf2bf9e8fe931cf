// Velmorinth: the background window first (it is the main window: the run ends when it closes),
// then the player window, which brings the sound engine up.
#include "background_window.h"
#include "floating_point_environment.h"
#include "player_window.h"

#include <QApplication>

// The shell's resources sit in a static library, which registers nothing by itself.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

int run(int argc, char **argv) {
    QApplication app(argc, argv);
    initShellResources();
    QApplication::setApplicationName(QStringLiteral("Velmorinth"));
    // The title reaches message boxes through applicationDisplayName(), which falls back to the
    // name. Setting a display name as well would make the window system show "file — Velmorinth"
    // where the player window's caption is the file's name alone.

    TForm2 background;
    Form2 = &background;
    TForm1 player;
    Form1 = &player;
    if (startPlayerWindow(player) == StartupResult::Fatal) return 1;

    // Showing the main window shows the player window in front of it.
    background.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
    const FloatingPointEnvironment engineFloatingPoint;
    const int code = run(argc, argv);
    Form1 = nullptr;
    Form2 = nullptr;
    return code;
}
