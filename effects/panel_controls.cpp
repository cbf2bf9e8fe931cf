/*
 * Factory functions that create each kind of panel control and give it an object name, geometry,
 * range and start value. Labels, group boxes and Reset buttons take the 13-pixel Arial panel font.
 * Sliders share one thumb style, owned by their window. On boxes and Reset buttons are parented to
 * the window rather than to a box, and they are raised so they draw above the group boxes they
 * overlap. Each new widget is owned by its Qt parent.
 */
#include "panel_controls.h"

#include "slider_thumb_style.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Group boxes, panel labels and Reset buttons; everything else keeps the window's font.
QFont panelFont() {
    // Pixel size, to match the panels' fixed pixel geometry.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

// Common body of the three label makers, which differ only in alignment and sizing.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption,
                  Qt::Alignment alignment) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(panelFont());
    label->setAlignment(alignment);
    return label;
}

} // namespace

ArrowOnlySpinBox::ArrowOnlySpinBox(QWidget *parent) : QSpinBox(parent) {
    // The spin box's own read-only mode would also disable the arrows.
    lineEdit()->setReadOnly(true);
}

QGroupBox *makeGroupBox(QWidget *window, const QString &name, const QString &caption,
                        QRect geometry) {
    auto *box = new QGroupBox(caption, window);
    box->setObjectName(name);
    box->setFont(panelFont());
    box->setGeometry(geometry);
    return box;
}

QCheckBox *makeOnBox(QWidget *window, const QString &name, const QGroupBox *box, int offsetX) {
    auto *on = new QCheckBox(QStringLiteral("On"), window);
    on->setObjectName(name);
    // For example, EqualizerBox at (8, 0) with offset 96 puts the box at (104, 0), on the frame's
    // top edge.
    on->setGeometry(box->x() + offsetX, box->y(), 41, 17);
    // Raised so the group box it overlaps cannot draw over it.
    on->raise();
    return on;
}

QPushButton *makeResetButton(QWidget *window, const QString &name, QPoint topLeft) {
    auto *button = new QPushButton(QStringLiteral("Reset"), window);
    button->setObjectName(name);
    button->setFont(panelFont());
    button->setGeometry(QRect(topLeft, QSize(43, 17)));
    button->setCursor(Qt::PointingHandCursor);
    button->raise();
    return button;
}

QSlider *makeSlider(QWidget *parent, const QString &name, QRect geometry, int minimum, int maximum,
                    int position) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setGeometry(geometry);
    slider->setTickPosition(QSlider::NoTicks);
    // The range is set first, so a start such as -1000 is not clamped to the default range of 0 to
    // 99.
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setCursor(Qt::PointingHandCursor);
    // One style for all the sliders of the window.
    SliderThumbStyle::apply(slider, 15, slider->window());
    return slider;
}

ArrowOnlySpinBox *makeSpinBox(QWidget *parent, const QString &name, QRect geometry, int minimum,
                              int maximum, int value) {
    auto *spin = new ArrowOnlySpinBox(parent);
    spin->setObjectName(name);
    spin->setGeometry(geometry);
    // The range is set first, for the same reason as in makeSlider.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setCursor(Qt::PointingHandCursor);
    return spin;
}

QLabel *makeValueLabel(QWidget *parent, const QString &name, QRect geometry,
                       const QString &caption) {
    QLabel *label = makeLabel(parent, name, caption, Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QLabel *makeCaptionLabel(QWidget *parent, const QString &name, QRect geometry,
                         const QString &caption) {
    QLabel *label = makeLabel(parent, name, caption, Qt::AlignRight | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QLabel *makeHeadingLabel(QWidget *parent, const QString &name, QPoint topLeft,
                         const QString &caption) {
    QLabel *label = makeLabel(parent, name, caption, Qt::AlignLeft | Qt::AlignTop);
    label->move(topLeft);
    // Headings get only a position, so they are sized to their text.
    label->adjustSize();
    return label;
}
