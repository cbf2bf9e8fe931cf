#include "mini_spectrum.h"

#include "fmod.h"
#include "x11_frame_output.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const PromptText = "Kattints az indításához";

// The green-to-red ramp, row 0 at the top: columns 0 to 2 carry the row's colour, column 3 is
// black so that neighbouring blocks stay apart.
QImage buildGradientStrip() {
    QImage strip(4, TMiniSpectrum::RampHeight, QImage::Format_RGB32);
    int red = 255;
    int green = 0;
    for (int row = 0; row < TMiniSpectrum::RampHeight; ++row) {
        if (row <= 15)
            green += 16;
        else
            red -= 16;
        red = std::max(red, 0);
        green = std::min(green, 255);
        const QRgb colour = qRgb(red, green, 0);
        for (int column = 0; column < 3; ++column)
            strip.setPixel(column, row, colour);
        strip.setPixel(3, row, qRgb(0, 0, 0));
    }
    return strip;
}

QFont promptFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    // A bitmap font on the original: crisp white pixels.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Truncated toward zero, as the bars are measured.
int barHeight(float level, int height) {
    return static_cast<int>(static_cast<double>(level) * height);
}

} // namespace

TMiniSpectrum::TMiniSpectrum(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(80, 32);
    setEnabled(false);
    backBuffer_ = QImage(size(), QImage::Format_RGB32);
    backBuffer_.fill(color_);
    strip_ = buildGradientStrip();
    renderPrompt();
}

TMiniSpectrum::~TMiniSpectrum() {
    if (screenWindow_) screenWindow_->removeEventFilter(this);
}

void TMiniSpectrum::setStyle(TSpectrumStyle style) {
    if (style == style_) return;
    style_ = style;
    levels_.fill(0.0f);
}

void TMiniSpectrum::setEnabled(bool enabled) {
    // A frame of the other state waiting for its repaint would show that state instead: the
    // repaint that the change brings composes a frame of its own.
    if (enabled != isEnabled()) frameFresh_ = false;
    QWidget::setEnabled(enabled);
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), enabled ? -1 : 0);
}

void TMiniSpectrum::DrawSpectrum() {
    composeFrame();
    if (putOnScreen()) return;
    frameFresh_ = true;
    update();
}

// The whole back buffer onto the window in one copy, where the window system allows it.
bool TMiniSpectrum::putOnScreen() {
    if (!isVisible()) return false;
    QWindow *window = this->window()->windowHandle();
    if (!window) return false;
    if (window != screenWindow_) {
        if (screenWindow_) screenWindow_->removeEventFilter(this);
        screenWindow_ = window;
        screen_ = X11FrameOutput::forWindow(*window);
        if (screen_) window->installEventFilter(this);
    }
    // Where something covers part of the display, only a repaint knows what to show there.
    if (!screen_ || !showsWhole()) return false;
    if (!screen_->put(backBuffer_, mapTo(this->window(), QPoint(0, 0)))) return false;
    screenAhead_ = true;
    return true;
}

// No ancestor clips the control and no widget stacked above it (a later sibling of it or of an
// ancestor) overlaps it. Allocates nothing, unlike visibleRegion().
bool TMiniSpectrum::showsWhole() const {
    QRect area = rect();
    for (const QWidget *child = this; !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        area.translate(child->pos());
        if (!parent->rect().contains(area)) return false;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(child)) + 1; i < siblings.size();
             ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() &&
                above->geometry().intersects(area))
                return false;
        }
    }
    return true;
}

bool TMiniSpectrum::eventFilter(QObject *watched, QEvent *event) {
    // Marked for repainting before the window handles its exposure, so that the repaint shows the
    // current frame where the backing store holds an old one.
    if (watched == screenWindow_ && event->type() == QEvent::Expose && screenAhead_) update();
    // The X window goes away (a new one may follow): the output is made again for the next frame.
    if (watched == screenWindow_ && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        screenWindow_->removeEventFilter(this);
        screenWindow_ = nullptr;
        screen_.reset();
    }
    return QWidget::eventFilter(watched, event);
}

void TMiniSpectrum::composeFrame() {
    backBuffer_.fill(color_);
    if (!isEnabled()) {
        // Same size and format as the back buffer (both follow every resize).
        std::memcpy(backBuffer_.bits(), prompt_.constBits(),
                    static_cast<size_t>(backBuffer_.sizeInBytes()));
        return;
    }
    computeLevels(FSOUND_DSP_GetSpectrum());
    const int columns = std::min(width(), BandCount);
    if (style_ == ssSmooth)
        drawSmoothBars(columns);
    else
        drawBlocks(columns);
}

void TMiniSpectrum::computeLevels(const float *spectrum) {
    for (int band = 0; band < BandCount; ++band) {
        const float *values = spectrum + 4 * band;
        float loudest = values[0];
        for (int k = 1; k < 4; ++k)
            if (values[k] > loudest) loudest = values[k];
        float level = loudest * scale_;
        if (level > 1.0f) level = 1.0f;
        levels_[band] = level;
    }
}

void TMiniSpectrum::drawSmoothBars(int columns) {
    for (int column = 0; column < columns; ++column) {
        const float level = levels_[column];
        if (!(level > 0.0f)) continue;
        copyRampColumns(0, 1, column, barHeight(level, height()));
    }
}

// The block of bands 4k..4k+3 lands at x = 4k+3: it is drawn when its last band is reached.
void TMiniSpectrum::drawBlocks(int columns) {
    float loudest = 0.0f;
    for (int column = 0; column < columns; ++column) {
        if (levels_[column] > loudest) loudest = levels_[column];
        if (column % 4 != 3 || !(loudest > 0.0f)) continue;
        const int h = barHeight(loudest, height());
        loudest = 0.0f;
        copyRampColumns(0, 4, column, h);
    }
}

// Copies the ramp's columns [stripLeft, stripLeft + stripWidth) into the bottom `barHeight` rows of
// the back buffer at x. A screen row always shows the same ramp row, whatever the bar's height; at
// another height than the ramp's the ramp is stretched over the control.
void TMiniSpectrum::copyRampColumns(int stripLeft, int stripWidth, int x, int barHeight) {
    const int h = height();
    const int firstColumn = std::max(x, 0);
    const int endColumn = std::min(x + stripWidth, backBuffer_.width());
    if (barHeight <= 0 || firstColumn >= endColumn) return;
    for (int y = std::max(h - barHeight, 0); y < h; ++y) {
        const int rampRow = h == RampHeight ? y : y * RampHeight / h;
        const auto *source = reinterpret_cast<const QRgb *>(strip_.constScanLine(rampRow));
        auto *target = reinterpret_cast<QRgb *>(backBuffer_.scanLine(y));
        for (int column = firstColumn; column < endColumn; ++column)
            target[column] = source[stripLeft + column - x];
    }
}

// Windows centres a single line vertically but starts wrapped lines at the top edge.
void TMiniSpectrum::renderPrompt() {
    prompt_ = QImage(size(), QImage::Format_RGB32);
    prompt_.fill(color_);
    if (prompt_.isNull()) return;
    const QString text = QString::fromUtf8(PromptText);
    const QFont font = promptFont();
    const bool oneLine = QFontMetrics(font).horizontalAdvance(text) <= width();
    QPainter painter(&prompt_);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int flags =
        oneLine ? int{Qt::AlignCenter} : int{Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap};
    painter.drawText(prompt_.rect(), flags, text);
}

void TMiniSpectrum::paintEvent(QPaintEvent *) {
    // A frame composed by DrawSpectrum is shown as it is; any other repaint takes a fresh one.
    if (!frameFresh_) composeFrame();
    frameFresh_ = false;
    screenAhead_ = false;
    QPainter painter(this);
    painter.drawImage(0, 0, backBuffer_);
}

void TMiniSpectrum::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (backBuffer_.isNull() || backBuffer_.size() == size()) return;
    backBuffer_ = QImage(size(), QImage::Format_RGB32);
    backBuffer_.fill(color_);
    renderPrompt();
    frameFresh_ = false;
}

void TMiniSpectrum::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void TMiniSpectrum::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    if (rect().contains(event->position().toPoint()) && OnClick) OnClick(this);
}
