// The controls the effect panels are built from, with the look they share.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSpinBox>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

// A spin box whose text cannot be typed into: only its arrows, the arrow keys and the wheel
// change the value.
class ArrowOnlySpinBox : public QSpinBox {
  public:
    explicit ArrowOnlySpinBox(QWidget *parent);
};

// Every control gets `name` as its object name, so tests and UI automation can find it.
QGroupBox *makeGroupBox(QWidget *window, const QString &name, const QString &caption,
                        QRect geometry);
// The 41 x 17 "On" box, a control of the window lying on the box's top edge, `offsetX` pixels
// right of its left edge.
QCheckBox *makeOnBox(QWidget *window, const QString &name, const QGroupBox *box, int offsetX);
// The 43 x 17 "Reset" button, a control of the window.
QPushButton *makeResetButton(QWidget *window, const QString &name, QPoint topLeft);
// A horizontal slider without tick marks, its thumb 15 pixels long; `position` is set before any
// handler is connected.
QSlider *makeSlider(QWidget *parent, const QString &name, QRect geometry, int minimum, int maximum,
                    int position);
ArrowOnlySpinBox *makeSpinBox(QWidget *parent, const QString &name, QRect geometry, int minimum,
                              int maximum, int value);
// Labels in the panel font: value labels centred, captions right-aligned, headings sized to fit.
QLabel *makeValueLabel(QWidget *parent, const QString &name, QRect geometry,
                       const QString &caption);
QLabel *makeCaptionLabel(QWidget *parent, const QString &name, QRect geometry,
                         const QString &caption);
QLabel *makeHeadingLabel(QWidget *parent, const QString &name, QPoint topLeft,
                         const QString &caption);
