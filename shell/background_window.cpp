#include "background_window.h"

#include "message_box.h"
#include "player_window.h"
#include "scroll_bitmap.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TForm2 *Form2 = nullptr;

// The program's resources are linked from a static library: they must be registered by name.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {
const QColor Teal(0, 128, 128);
constexpr int ScrollIntervalMs = 2000;
// Resource names are matched without regard to case, as the program asks for "BackRound".
constexpr const char *PictureName = "BackRound";

// The path of the resource whose name equals `name` ignoring case, or an empty string.
QString findResource(const QString &name) {
    const QDir root(QStringLiteral(":/"));
    for (const QString &entry : root.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return root.filePath(entry);
    }
    return {};
}
} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(970, 521);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Teal);
    setPalette(colours);
    setAutoFillBackground(true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // Larger than the window: the picture's right and bottom edges are cut off.
    Image1 = new StretchedImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 980, 550);
    Image1->installEventFilter(this);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(ScrollIntervalMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(Timer2); });

    registerResources();
    FormCreate(this);
    Timer2->start();
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormCreate(QObject *) {
    // Qt paints every window double-buffered already.
    const QString path = findResource(QString::fromLatin1(PictureName));
    QImage loaded(path);
    if (path.isEmpty() || loaded.isNull()) {
        messageBoxes().show(QStringLiteral("Resource %1 not found").arg(PictureName),
                            QGuiApplication::applicationDisplayName(), MessageBoxes::Icon::Error);
        return;
    }
    Image1->picture = loaded.convertToFormat(QImage::Format_RGB32);
    Image1->update();
}

void TForm2::FormActivate(QObject *) {
    if (!Form1) return;
    Form1->show();
    Form1->raise();
}

void TForm2::Timer2Timer(QObject *) {
    ScrollBitmap(Image1->picture, sdDown, 1, true);
    Image1->update();
}

bool TForm2::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
        FormActivate(this);
        // Activating the background passes the focus on to the player window.
        if (Form1) Form1->activateWindow();
    } else if (event->type() == QEvent::Paint) {
        bringPlayerForwardSoon();
    }
    return handled;
}

void TForm2::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    // Ends the event loop without closing the other windows first, as quit() would: closing the
    // player window would run its close handler, which only its own closing may run.
    QCoreApplication::exit(0);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image1 && event->type() == QEvent::Paint) bringPlayerForwardSoon();
    return QWidget::eventFilter(watched, event);
}

void TForm2::bringPlayerForwardSoon() {
    if (forwardPending_) return;
    forwardPending_ = true;
    QTimer::singleShot(0, this, [this] {
        forwardPending_ = false;
        // Not after the run has begun to end. A player window that already shows is raised only
        // while this program is active, so that it does not climb over other programs' windows
        // at every scroll step.
        if (!isVisible() || !Form1) return;
        const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        if (Form1->isVisible() && !active) return;
        FormActivate(this);
    });
}
