// What the analyser puts on the real screen: every tick's frame, at once and with nothing
// repainted for it (neither the display nor what lies behind it); after the window was away, the
// current frame and not an older copy; the prompt once the display is switched off. The timer is
// stopped and ticks are driven by hand, so that no tick can mend what a test looks at.
#include "mini_spectrum.h"
#include "real_display.h"
#include "spectrum_panel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

using namespace std::chrono_literals;

// Records the paint events of the widgets it watches.
class PaintRecorder : public QObject {
  public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted.push_back(watched->objectName().toStdString());
        return false;
    }
    std::vector<std::string> painted;
};

class AnalyserOnScreen : public RealWindowsFixture {
  protected:
    void SetUp() override {
        RealWindowsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        form1->Timer1->stop();
        spectrum = form1->spectrum();
        ASSERT_NE(spectrum, nullptr);
        spectrum->setObjectName("Spectrum");
        processEventsFor(300ms); // the first showing's repaints
    }

    // The analyser's pixels as the X server holds them for the player window.
    QImage onScreen() const {
        const QPoint at = spectrum->mapTo(form1.get(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(form1->winId(), at.x(), at.y(), spectrum->width(), spectrum->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    void tick() { form1->Timer1Timer(form1->Timer1); }
    // A spectrum whose bars differ with `seed`.
    void fillSpectrum(int seed) {
        for (int element = 0; element < 512; ++element)
            engine.spectrum[element] = static_cast<float>((element * 7 + seed) % 41) / 160.0f;
    }

    TMiniSpectrum *spectrum = nullptr;
};

TEST_F(AnalyserOnScreen, EachTickReachesTheScreenWithoutAnyRepaint) {
    PaintRecorder paints;
    for (QWidget *watched :
         {static_cast<QWidget *>(form1.get()), static_cast<QWidget *>(form1->pnlSpectrum),
          static_cast<QWidget *>(spectrum)})
        watched->installEventFilter(&paints);
    for (const TSpectrumStyle style : {ssSmooth, ssBlock}) {
        spectrum->setStyle(style);
        for (int seed = 1; seed <= 3; ++seed) {
            fillSpectrum(seed);
            tick();
            processEventsFor(50ms);
            EXPECT_EQ(onScreen(), spectrum->backBuffer()) << "style " << style << " seed " << seed;
        }
    }
    EXPECT_EQ(paints.painted, std::vector<std::string>{});
}

TEST_F(AnalyserOnScreen, AWidgetLyingOverItKeepsItsPixels) {
    auto *cover = new QWidget(form1.get());
    cover->setAutoFillBackground(true);
    QPalette red = cover->palette();
    red.setColor(QPalette::Window, Qt::red);
    cover->setPalette(red);
    const QRect analyser(spectrum->mapTo(form1.get(), QPoint(0, 0)), spectrum->size());
    cover->setGeometry(analyser.adjusted(analyser.width() / 2, 0, 0, 0));
    cover->show();
    processEventsFor(200ms);

    for (int element = 0; element < 512; ++element)
        engine.spectrum[element] = 1.0f; // every bar full height
    tick();
    processEventsFor(200ms);
    const QImage shown = onScreen();
    EXPECT_EQ(shown.pixel(analyser.width() / 2 + 5, 20), QColor(Qt::red).rgb()) << "drawn over";
    EXPECT_EQ(shown.pixel(5, 20), spectrum->backBuffer().pixel(5, 20)) << "the frame is missing";
}

TEST_F(AnalyserOnScreen, AfterTheWindowWasAwayTheCurrentFrameShows) {
    fillSpectrum(1);
    tick();
    fillSpectrum(2);
    tick();
    const std::string window = std::to_string(form1->winId());
    ASSERT_TRUE(testing_support::run("xdotool windowminimize --sync " + window));
    processEventsFor(300ms);
    ASSERT_TRUE(testing_support::run("xdotool windowactivate --sync " + window));
    ASSERT_TRUE(processEventsUntil([&] { return form1->windowHandle()->isExposed(); }));
    processEventsFor(300ms);
    EXPECT_EQ(onScreen(), spectrum->backBuffer());
}

TEST_F(AnalyserOnScreen, SwitchedOffRightAfterATickItShowsThePrompt) {
    fillSpectrum(3);
    spectrum->setStyle(ssBlock);
    tick();
    form1->pnlSpectrumClick(form1->pnlSpectrum); // block -> off
    processEventsFor(300ms);
    ASSERT_FALSE(spectrum->Enabled());
    const QImage shown = onScreen();
    EXPECT_EQ(shown, spectrum->backBuffer());
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += shown.pixel(x, y) == 0xffffffffu;
    EXPECT_GT(white, 40) << "no prompt on the screen";
}

} // namespace
