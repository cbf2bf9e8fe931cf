/*
 * Filters every event of the application for signs of use and switches output relaxation through
 * FSOUND_SetOutputRelaxed. The single-shot quiet_ timer relaxes the output when it runs out. Any
 * use un-relaxes the output if needed and restarts the timer. relaxed_ keeps each FSOUND call from
 * being repeated.
 */
#include "output_relaxer.h"

#include "fmod.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// Input that counts as use; key or button releases and all other events do not restart the quiet
// period.
bool isUse(QEvent::Type type) {
    switch (type) {
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}
} // namespace

OutputRelaxer::OutputRelaxer(std::chrono::milliseconds quiet, QObject *parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    // Relaxing a second late costs nothing: the timer need not be precise.
    quiet_.setTimerType(Qt::CoarseTimer);
    connect(&quiet_, &QTimer::timeout, this, &OutputRelaxer::relax);
    QCoreApplication::instance()->installEventFilter(this);
    // Started here so the output relaxes even if no use ever arrives.
    quiet_.start();
}

OutputRelaxer::~OutputRelaxer() {
    // The application may already be gone when this object is destroyed, so it is checked first.
    if (auto *application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void OutputRelaxer::noteUse() {
    if (relaxed_) {
        relaxed_ = false;
        FSOUND_SetOutputRelaxed(0);
    }
    quiet_.start();
}

bool OutputRelaxer::eventFilter(QObject *watched, QEvent *event) {
    if (isUse(event->type())) noteUse();
    // Never consumes the event; it passes on to the default filter.
    return QObject::eventFilter(watched, event);
}

void OutputRelaxer::relax() {
    if (relaxed_) return;
    relaxed_ = true;
    FSOUND_SetOutputRelaxed(1);
}
