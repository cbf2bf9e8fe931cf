// The player window: transport, frequency group, the three volume sliders, the spectrum display
// and the effect panels (built by EffectsRack). Handlers take the sender as the controls' events
// pass it; a null sender means the program called the handler itself.
#pragma once

#include "file_dialog.h"
#include "system_volume.h"

#include <QWidget>

#include <memory>
#include <stdexcept>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWindow;
class EffectsRack;
class OutputRelaxer;
class SpectrumPanel;
class TMiniSpectrum;

enum class StartupResult {
    Ok,
    // The engine is too old or did not initialise: the program must end.
    Fatal,
    // The output could not be set up: both messages were shown, the engine is not initialised,
    // no spectrum display exists, and the program goes on.
    SetupFailed,
};

// Raised inside FormCreate when the output set-up fails; the message is the user's text.
class OutputSetupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Version check, output set-up, engine start and the spectrum display. Throws
    // OutputSetupError after showing the "Initialization" box; startPlayerWindow handles it.
    StartupResult FormCreate();

    // Transport (playback_control.cpp).
    void btnLoadClick(QObject *sender);
    void btnPlayClick(QObject *sender);
    void btnStopClick(QObject *sender);
    void FrequencyChange(QObject *sender);
    void btnFrequencyResetClick(QObject *sender);
    void trkVolumeChange(QObject *sender);
    // A file handed over from outside (command line, drop, the desktop): loaded as "Load file"
    // loads a chosen file, then started as "Play" starts it.
    void openFile(const QString &path);

    // Spectrum display.
    void Timer1Timer(QObject *sender);
    void pnlSpectrumClick(QObject *sender);

    // The effect chain: tears it down and builds it from the "On" boxes again.
    void OnChange(QObject *sender);

    // System volumes, background and settings snapshot.
    void FormActivate(QObject *sender);
    void InitMasterVolume();
    void ReadMasterVolume();
    void trkWaveChange(QObject *sender);
    void trkMainChange(QObject *sender);
    void FormClose(QObject *sender);
    void FormHide(QObject *sender);
    // After every move of the window.
    void FormMoved();
    void BackroundClick(QObject *sender);

    // The analyser, or null before FormCreate's last step and after a failed output set-up.
    TMiniSpectrum *spectrum() const { return Spectrum; }

    // Controls.
    QGroupBox *SetFrequencyBox = nullptr;
    QLabel *FrequencyPlbl1 = nullptr;
    QSlider *SetFrequencyForward = nullptr;
    QPushButton *btnFrequencyReset = nullptr;
    SpectrumPanel *pnlSpectrum = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnPlay = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *lblChannelVolume = nullptr;
    QSlider *trkVolume = nullptr;
    QLabel *lblWaveVolume = nullptr;
    QSlider *trkWave = nullptr;
    QLabel *lblMainVolume = nullptr;
    QSlider *trkMain = nullptr;
    QCheckBox *Backround = nullptr;
    QTimer *Timer1 = nullptr;
    std::unique_ptr<FileDialog> dlgOpen;
    std::unique_ptr<EffectsRack> Rack;

    // The opened mixer device (0 = none) and its master volume control.
    ::MixerHandle MixerHandle = 0;
    MixerControl MasterVolumeControl;

  signals:
    // The transport may have changed what is loaded or playing.
    void playbackChanged();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

  private:
    void buildFrame();
    void buildFrequencyGroup();
    void buildTransport();
    void buildVolumeSliders();
    void connectHandlers();
    void setUpOutput();
    void createSpectrum();
    void RefreshSpectrum();
    void focusSpectrumPanel();
    void focusWindowChanged(QWindow *window);

    TMiniSpectrum *Spectrum = nullptr;
    OutputRelaxer *relaxer_ = nullptr;
    // Which of the program's two windows was last active: the activation handler runs only when
    // the focus comes to this window from the other one (or at its first showing), not when a
    // message box or the file dialog closes or the program comes back from another one.
    bool lastActiveFormIsThis_ = false;
};

extern TForm1 *Form1;

// Runs FormCreate as the program's start does: an output set-up failure is reported in the
// application's error box and the program goes on.
StartupResult startPlayerWindow(TForm1 &window);

// The dialog's filter: eleven entries, song and stream types.
extern const char *const OpenFileFilter;
