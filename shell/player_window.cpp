/*
 * Builds the player window and starts its sound engine. The constructor lays out fixed-size
 * controls on a translucent green frame, connects each control to its handler through a lambda
 * that passes the control as sender, and starts Timer1, which redraws the spectrum every 100 ms.
 * FormCreate, run through startPlayerWindow, comes afterwards: it checks the engine version, picks
 * the output, initialises the engine, and only then creates the spectrum display and the
 * OutputRelaxer. Focus, close, hide and move events of the window are passed on to the activation,
 * close, background-hiding and background-moving handlers.
 */
#include "player_window.h"

#include "background_window.h"
#include "effects_rack.h"
#include "fmod.h"
#include "fmoderrors.h"
#include "message_box.h"
#include "mini_spectrum.h"
#include "output_relaxer.h"
#include "slider_thumb_style.h"
#include "spectrum_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

// Cleared by the destructor only while it still points at the window being destroyed.
TForm1 *Form1 = nullptr;

// Pairs of caption and pattern list, all separated by '|', with ';' between the patterns of one
// entry.
const char *const OpenFileFilter =
    "All song types|*.MOD;*.S3M;*.XM;*.IT;*.MID;*.RMI;*.SGT;*.WAV;*.MP2;*.MP3;*.OGG;*.WMA;*.ASF|"
    "Microsoft WAV (*.WAV)|*.WAV|"
    "MP2/MP3 (*.MP3 *.MP2)|*.MP2;*.MP3|"
    "Ogg Vorbis (*.OGG)|*.OGG|"
    "Windows Media Format (*.WMA *.ASF)|*.WMA;*.ASF|"
    "MIDI/DirectMusic Files (*.MID,*.RMI,*.SGT)|*.MID;*.RMI;*.SGT|"
    "Impulse Tracker (*.IT)|*.IT|"
    "FastTracker2 (*.XM)|*.XM|"
    "ScreamTracker 3 (*.S3M)|*.S3M|"
    "Protracker/FastTracker (*.MOD)|*.MOD|"
    "All files (*.*)|*.*";

namespace {

// FormCreate refuses any engine that reports a lower version than this.
constexpr float LowestEngineVersion = 3.75f;
// Handed to FSOUND_SetBufferSize, which must run before FSOUND_Init for the size to apply.
constexpr int OutputBufferMs = 250;
// Without pointer or key activity in the program's windows for this long, the output may keep a
// long queue (see OutputRelaxer).
constexpr std::chrono::seconds QuietBeforeRelaxing{3};
constexpr int MixRate = 44100;
constexpr int SoftwareChannels = 128;
// Passed to FSOUND_Init together with the mix rate and the channel count.
constexpr unsigned InitFlags = FSOUND_INIT_GLOBALFOCUS | FSOUND_INIT_ENABLESYSTEMCHANNELFX;

const QColor WindowColour(0, 64, 0);
const QColor TextColour(0, 255, 0);

QFont windowFont() {
    QFont font;
    // The first family found on the system is used, and the style hint covers the case where none
    // is found.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont arialFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// The range is set before the value, so a position outside [minimum, maximum] is clamped into it.
QSlider *makeSlider(QWidget *parent, const char *name, int minimum, int maximum, int position) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QPushButton *makeButton(QWidget *parent, const char *name, const char *caption, QRect place) {
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

QLabel *makeVolumeLabel(QWidget *parent, const char *name, const char *caption, QPoint at) {
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(QRect(at, QSize(137, 12)));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setFont(arialFont(11));
    return label;
}

// Reads the engine's last error code, turns it into text, and uses the caption as the box's title.
void showEngineError(const char *caption) {
    messageBoxes().show(QString::fromUtf8(EngineErrorText(FSOUND_GetError())),
                        QString::fromUtf8(caption), MessageBoxes::Icon::Error);
}

} // namespace

// buildFrame must run before the EffectsRack is made, because it creates pnlSpectrum. Timer1
// starts before any engine exists, which RefreshSpectrum's null check allows.
TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    buildFrame();
    buildFrequencyGroup();
    buildTransport();
    buildVolumeSliders();
    Rack = std::make_unique<EffectsRack>(this, pnlSpectrum);
    dlgOpen = makeFileDialog();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connectHandlers();
    // Files dropped anywhere on the window (player_window_drop.cpp).
    setAcceptDrops(true);
    Timer1->start();
    pnlSpectrum->setFocus();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::buildFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmorinth"));
    // With CustomizeWindowHint only the listed parts are shown: a title and a close button, with
    // no minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The background window is the main window: the run ends when it closes, not this one.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(970, 498);
    // Centres the window on the primary screen. Without a screen, the window system chooses the
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    QPalette colours = palette();
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        colours.setColor(role, WindowColour);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, TextColour);
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(windowFont());
    // Starts translucent to match the Backround box, which starts checked; BackroundClick switches
    // between this value and 1.0.
    setWindowOpacity(230.0 / 255.0);

    pnlSpectrum = new SpectrumPanel(this);
    pnlSpectrum->setObjectName(QStringLiteral("pnlSpectrum"));
    pnlSpectrum->setGeometry(648, 416, 80, 32);
    pnlSpectrum->setFont(arialFont(13));
}

void TForm1::buildFrequencyGroup() {
    SetFrequencyBox = new QGroupBox(QStringLiteral(" Frequency "), this);
    SetFrequencyBox->setObjectName(QStringLiteral("SetFrequencyBox"));
    SetFrequencyBox->setGeometry(328, 0, 313, 57);
    SetFrequencyBox->setFont(arialFont(13));

    FrequencyPlbl1 = new QLabel(SetFrequencyBox);
    FrequencyPlbl1->setObjectName(QStringLiteral("FrequencyPlbl1"));
    FrequencyPlbl1->setGeometry(8, 24, 49, 16);
    FrequencyPlbl1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The range 100 to 132300 Hz runs up to three times MixRate (3 × 44100).
    SetFrequencyForward = makeSlider(SetFrequencyBox, "SetFrequencyForward", 100, 132300, 100);
    SetFrequencyForward->setGeometry(72, 24, 233, 25);
    SetFrequencyForward->setCursor(Qt::PointingHandCursor);
    SliderThumbStyle::apply(SetFrequencyForward, 15, this);

    btnFrequencyReset = makeButton(this, "btnFrequencyReset", "Reset", QRect(584, 48, 43, 17));
    btnFrequencyReset->setFont(arialFont(13));
    btnFrequencyReset->setCursor(Qt::PointingHandCursor);
}

void TForm1::buildTransport() {
    btnLoad = makeButton(this, "btnLoad", "Load file", QRect(736, 416, 80, 17));
    btnPlay = makeButton(this, "btnPlay", "Play", QRect(736, 444, 80, 17));
    btnStop = makeButton(this, "btnStop", "Stop", QRect(736, 472, 80, 17));
}

void TForm1::buildVolumeSliders() {
    lblChannelVolume = makeVolumeLabel(this, "lblChannelVolume", "Channel volume", {824, 415});
    // The default of 128 equals the volume btnPlayClick gives a stream.
    trkVolume = makeSlider(this, "trkVolume", 0, 255, 128);
    trkVolume->setGeometry(816, 430, 153, 16);
    lblWaveVolume = makeVolumeLabel(this, "lblWaveVolume", "Wave volume", {824, 443});
    // The range covers a 16-bit wave volume, since trkWaveChange keeps only the low 16 bits.
    trkWave = makeSlider(this, "trkWave", 0, 65535, 128);
    trkWave->setGeometry(817, 456, 153, 16);
    lblMainVolume = makeVolumeLabel(this, "lblMainVolume", "Main volume", {824, 468});
    trkMain = makeSlider(this, "trkMain", 0, 255, 128);
    trkMain->setGeometry(817, 480, 153, 16);
    for (QSlider *slider : {trkVolume, trkWave, trkMain})
        SliderThumbStyle::apply(slider, 12, this);

    Backround = new QCheckBox(QStringLiteral("Backround"), this);
    Backround->setObjectName(QStringLiteral("Backround"));
    Backround->setGeometry(646, 472, 80, 17);
    Backround->setChecked(true);
    // Caption on the left of the box.
    Backround->setLayoutDirection(Qt::RightToLeft);
}

void TForm1::connectHandlers() {
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(btnLoad); });
    connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlayClick(btnPlay); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(btnStop); });
    connect(SetFrequencyForward, &QSlider::valueChanged, this,
            [this] { FrequencyChange(SetFrequencyForward); });
    connect(btnFrequencyReset, &QPushButton::clicked, this,
            [this] { btnFrequencyResetClick(btnFrequencyReset); });
    connect(trkVolume, &QSlider::valueChanged, this, [this] { trkVolumeChange(trkVolume); });
    connect(trkWave, &QSlider::valueChanged, this, [this] { trkWaveChange(trkWave); });
    connect(trkMain, &QSlider::valueChanged, this, [this] { trkMainChange(trkMain); });
    connect(Backround, &QCheckBox::clicked, this, [this] { BackroundClick(Backround); });
    connect(pnlSpectrum, &SpectrumPanel::clicked, this, [this] { pnlSpectrumClick(pnlSpectrum); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TForm1::focusWindowChanged);
}

StartupResult TForm1::FormCreate() {
    dlgOpen->setFilter(QString::fromLatin1(OpenFileFilter));

    const float version = FSOUND_GetVersion();
    // Written as a negation so that a NaN version also fails the check.
    if (!(version >= LowestEngineVersion)) {
        const QLocale locale;
        // The first number is the lowest accepted version and the second is the engine's own
        // version, both shown with two decimals in the user's locale.
        const QString text = QStringLiteral("API version %1 is newer than DLL version %2")
                                 .arg(locale.toString(double{LowestEngineVersion}, 'f', 2),
                                      locale.toString(double{FSOUND_GetVersion()}, 'f', 2));
        messageBoxes().show(text, QStringLiteral("Version mismatch"), MessageBoxes::Icon::Error);
        return StartupResult::Fatal;
    }

    // After the "Initialization" box, the error is thrown on so that startPlayerWindow shows its
    // own text too. FSOUND_Init is never reached in that case.
    try {
        setUpOutput();
    } catch (const OutputSetupError &) {
        showEngineError("Initialization");
        throw;
    }

    FSOUND_SetBufferSize(OutputBufferMs);
    if (!FSOUND_Init(MixRate, SoftwareChannels, InitFlags)) {
        showEngineError("FSOUND_Init");
        return StartupResult::Fatal;
    }
    createSpectrum();
    // Made only after a successful start, so a failed one leaves relaxer_ null.
    relaxer_ = new OutputRelaxer(QuietBeforeRelaxing, this);
    return StartupResult::Ok;
}

void TForm1::setUpOutput() {
    // Stops at the first step that fails, and the thrown text names that step.
    if (!FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND)) throw OutputSetupError("FSOUND_SetOutput hiba !");
    if (!FSOUND_SetDriver(0)) throw OutputSetupError("FSOUND_SetDriver hiba!");
    if (!FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT))
        throw OutputSetupError("FSOUND_SetMixer hiba!");
    // winId() creates the native window if it does not exist yet, so the engine always gets a real
    // handle.
    if (!FSOUND_SetHWND(reinterpret_cast<void *>(winId())))
        throw OutputSetupError("FSOUND_SetHWND hiba!");
}

// The display fills its panel; enabling it switches the engine's spectrum analysis on.
void TForm1::createSpectrum() {
    // Created without a parent; adding it to the panel's layout puts it under pnlSpectrum.
    Spectrum = new TMiniSpectrum(nullptr);
    auto *fill = new QVBoxLayout(pnlSpectrum);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Spectrum);
    Spectrum->setGeometry(pnlSpectrum->rect());
    // Above the window's other controls (none of which it overlaps): each frame then checks no
    // widget stacked over it before it goes to the screen.
    pnlSpectrum->raise();
    Spectrum->show();
    Spectrum->setEnabled(true);
    // Clicks on the display itself step through the styles just as a click on the panel does.
    Spectrum->OnClick = [this](QObject *sender) { pnlSpectrumClick(sender); };
}

StartupResult startPlayerWindow(TForm1 &window) {
    try {
        return window.FormCreate();
    } catch (const OutputSetupError &error) {
        messageBoxes().show(QString::fromUtf8(error.what()), QApplication::applicationDisplayName(),
                            MessageBoxes::Icon::Error);
        return StartupResult::SetupFailed;
    }
}

void TForm1::RefreshSpectrum() {
    // Timer1 ticks before createSpectrum has run and, after a failed set-up, all the time, so a
    // null display is skipped.
    if (Spectrum && Spectrum->Enabled()) Spectrum->DrawSpectrum();
}

void TForm1::Timer1Timer(QObject *) {
    RefreshSpectrum();
}

// Smooth → block → off → smooth.
void TForm1::pnlSpectrumClick(QObject *) {
    if (!Spectrum) return;
    if (Spectrum->Enabled()) {
        // A disabled display always comes back in the smooth style, whatever style it had when it
        // was switched off.
        if (Spectrum->Style() == ssSmooth)
            Spectrum->setStyle(ssBlock);
        else
            Spectrum->setEnabled(false);
        return;
    }
    Spectrum->setEnabled(true);
    Spectrum->setStyle(ssSmooth);
}

void TForm1::OnChange(QObject *sender) {
    // Rack is created in the constructor, so the check matters only if it is ever reset.
    if (Rack) Rack->OnChange(sender);
}

void TForm1::focusSpectrumPanel() {
    // The handlers call this so that the keyboard focus does not stay on the control that was just
    // used.
    pnlSpectrum->setFocus();
}

void TForm1::focusWindowChanged(QWindow *window) {
    // A null window means the application lost focus to another program. The flag is kept, so
    // coming back does not count as an activation.
    if (!window) return;
    if (window == windowHandle()) {
        if (lastActiveFormIsThis_) return;
        lastActiveFormIsThis_ = true;
        FormActivate(this);
        return;
    }
    // Example: the background window is active, so the flag is false; the user then clicks this
    // window, and FormActivate runs once. Message boxes and dialogs change neither branch.
    if (Form2 && window == Form2->windowHandle()) lastActiveFormIsThis_ = false;
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The snapshot is written and the background window closed before the close is accepted.
    FormClose(this);
    event->accept();
}

void TForm1::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // The window system hides a minimised window by itself (spontaneously); only the program's own
    // hiding of this window takes the background window with it.
    if (event->spontaneous()) return;
    FormHide(this);
}

void TForm1::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // FormMoved itself ignores moves made while the window is hidden.
    FormMoved();
}
