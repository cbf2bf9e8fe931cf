#include "spectrum_panel.h"

#include <QMouseEvent>
#include <QPainter>

SpectrumPanel::SpectrumPanel(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    // The handlers give it the focus; a click on it, or on the display over it, must not.
    setFocusPolicy(Qt::NoFocus);
}

// The caption shows only while no display covers the panel.
void SpectrumPanel::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

void SpectrumPanel::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void SpectrumPanel::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    if (rect().contains(event->position().toPoint())) emit clicked();
}
