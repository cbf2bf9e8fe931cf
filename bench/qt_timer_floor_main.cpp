// The least a Qt window with a 10 Hz timer costs its thread on this machine and display: a window
// the player window's size, and a timer that does nothing. bench/player_table.sh runs it beside
// the player, as the floor under the player's "ui" column (the analyser's timer has the same
// period): the part above it is the player's own work.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("qt_timer_floor"));
    window.resize(970, 498);
    window.show();
    QTimer timer;
    timer.setInterval(100);
    // Connected as the player's timer is, so that each tick is delivered to a slot.
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start();
    return QApplication::exec();
}
