// A small live spectrum display: 80 one-pixel bars or 20 four-pixel blocks over a green-to-red
// ramp, drawn from the engine's spectrum of its final mix. It knows nothing of the window that
// hosts it; the host drives it from a timer and handles its clicks.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QWindow;
class X11FrameOutput;

enum TSpectrumStyle : unsigned char { ssSmooth = 0, ssBlock = 1 };

class TMiniSpectrum : public QWidget {
    Q_OBJECT
  public:
    static constexpr int BandCount = 128;
    static constexpr int RampHeight = 32;

    // Built disabled, which switches the engine's FFT unit off: construct it only after the
    // engine has been initialised.
    explicit TMiniSpectrum(QWidget *parent = nullptr);
    ~TMiniSpectrum() override;

    float Scale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }

    TSpectrumStyle Style() const { return style_; }
    // Clears the levels on a real change; the new style shows with the next frame.
    void setStyle(TSpectrumStyle style);
    using QWidget::setStyle;

    bool Enabled() const { return isEnabled(); }
    // Qt's behaviour first, then, even when nothing changed, the engine's FFT unit follows.
    void setEnabled(bool enabled);

    // Composes one frame in the back buffer (fetching a fresh spectrum when enabled) and shows it.
    // On X11 the frame goes straight onto the window, without a repaint of this control or of
    // anything behind it; elsewhere a repaint shows it. Allocates nothing.
    void DrawSpectrum();

    // Called with this control as sender on a click. A disabled control gets no mouse input: the
    // click then goes to the parent.
    std::function<void(QObject *sender)> OnClick;

    // For inspection.
    const std::array<float, BandCount> &levels() const { return levels_; }
    const QImage &backBuffer() const { return backBuffer_; }
    const QImage &gradientStrip() const { return strip_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void composeFrame();
    void computeLevels(const float *spectrum);
    void drawSmoothBars(int columns);
    void drawBlocks(int columns);
    void copyRampColumns(int stripLeft, int stripWidth, int x, int barHeight);
    void renderPrompt();
    bool putOnScreen();
    bool showsWhole() const;

    float scale_ = 4.0f;
    TSpectrumStyle style_ = ssSmooth;
    QRgb color_ = qRgb(0, 0, 0);
    std::array<float, BandCount> levels_{};
    QImage backBuffer_;
    QImage strip_;
    // The off state's picture, rendered once per size so that showing it allocates nothing.
    QImage prompt_;
    // The back buffer holds a frame that no paint has shown yet.
    bool frameFresh_ = false;
    // Straight onto the top-level window on X11; null where that cannot be done.
    std::unique_ptr<X11FrameOutput> screen_;
    // The window `screen_` was made for (or could not be made for), whose exposures are watched.
    QPointer<QWindow> screenWindow_;
    // The screen shows frames that the toolkit's backing store has not seen: the next exposure of
    // the window must repaint this control rather than show the store's old copy of it.
    bool screenAhead_ = false;
    bool pressed_ = false;
};
