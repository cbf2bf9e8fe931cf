// The six effect panels of the player window and the effect chain they drive.
#pragma once

#include <QObject>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

// All controls are children of the window (most inside their group box) and public, named as in
// the window's layout; numbered controls are arrays whose element 0 is row 1 (`EqPlbl[0]` is the
// control named "EqPlbl1").
class EffectsRack : public QObject {
    Q_OBJECT
  public:
    // Builds the six panels as children of `window`; `focusTarget` takes the keyboard focus at the
    // end of every handler. The rack is a child of the window; deleting it earlier is fine too.
    EffectsRack(QWidget *window, QWidget *focusTarget);

    // Tears the chain down and builds it again from the six "On" boxes, then has every panel send
    // its parameters. `sender` is passed on unexamined.
    void OnChange(QObject *sender);
    void EqtbChange(QObject *sender);
    void KorusChange(QObject *sender);
    void FlangerChange(QObject *sender);
    void EchoChange(QObject *sender);
    void GargleChange(QObject *sender);
    void ReverbReverbChange(QObject *sender);

    // Pauses or resumes the whole output (the system channel), for the desktop's Pause and Play.
    // A rebuild of the chain leaves a paused output paused.
    void pauseOutput(bool paused);
    bool outputPaused() const { return outputPaused_; }

    // Reset buttons: they only move controls back to their start values; every control that
    // really moves runs its panel's handler once.
    void btnEqResetClick(QObject *sender);
    void btnKorusResetClick(QObject *sender);
    void btnFlangerResetClick(QObject *sender);
    void btnEchoResetClick(QObject *sender);
    void btnGargleResetClick(QObject *sender);
    void btnReverbResetClick(QObject *sender);

    // Group boxes and their "On" boxes.
    QGroupBox *EqualizerBox = nullptr;
    QGroupBox *ChorusBox = nullptr;
    QGroupBox *FlangerBox = nullptr;
    QGroupBox *EchoBox = nullptr;
    QGroupBox *GargleBox = nullptr;
    QGroupBox *I3DL2ReverbBox = nullptr;
    QCheckBox *EqOn = nullptr;
    QCheckBox *ChorusOn = nullptr;
    QCheckBox *FlangerOn = nullptr;
    QCheckBox *EchoOn = nullptr;
    QCheckBox *GargleOn = nullptr;
    QCheckBox *ReverbOn = nullptr;

    // Equaliser: band k in element k-1.
    QLabel *EqPlbl[10] = {};
    QSlider *Eqtb[10] = {};
    QSpinBox *EqSpin[10] = {};
    QLabel *Eqlbl[10] = {};
    QLabel *EqGain = nullptr;
    QLabel *EqBandWith = nullptr;
    QLabel *EqCenterFrek = nullptr;
    QPushButton *btnEqReset = nullptr;

    // Chorus.
    QSlider *KorusWetDryMix = nullptr;
    QSlider *KorusDepth = nullptr;
    QSlider *KorusFeedBack = nullptr;
    QSlider *KorusFrequency = nullptr;
    QSlider *KorusWaveform = nullptr;
    QSlider *KorusDelay = nullptr;
    QSlider *KorusPhase = nullptr;
    QLabel *KorusPlbl[7] = {};
    QLabel *Koruslbl[7] = {};
    QPushButton *btnKorusReset = nullptr;

    // Flanger.
    QSlider *FlangerWetDryMix = nullptr;
    QSlider *FlangerDepth = nullptr;
    QSlider *FlangerFeedBack = nullptr;
    QSlider *FlangerFrequency = nullptr;
    QSlider *FlangerWaveForm = nullptr;
    QSlider *FlangerDelay = nullptr;
    QSlider *FlangerPhase = nullptr;
    QLabel *FlangerPlbl[7] = {};
    QLabel *Flangerlbl[7] = {};
    QPushButton *btnFlangerReset = nullptr;

    // Echo.
    QSlider *EchoWetDryMix = nullptr;
    QSlider *EchoFeedBack = nullptr;
    QSlider *EchoLeftDelay = nullptr;
    QSlider *EchoRightDelay = nullptr;
    QSlider *EchoPanDelay = nullptr;
    QLabel *EchoPlbl[5] = {};
    QLabel *Echolbl[5] = {};
    QPushButton *btnEchoReset = nullptr;

    // Gargle.
    QSlider *GargleRateHz = nullptr;
    QSlider *GargleWaveShape = nullptr;
    QLabel *GarglePlbl[2] = {};
    QLabel *Garglelbl[2] = {};
    QPushButton *btnGargleReset = nullptr;

    // I3DL2 reverb; the sliders of rows 7 to 12 are controls of the window lying over the box.
    QSlider *ReverbRoom = nullptr;
    QSlider *ReverbRoomHf = nullptr;
    QSlider *ReverbRoomRolloffFactor = nullptr;
    QSlider *ReverbDecayTime = nullptr;
    QSlider *ReverbDecayHFRatio = nullptr;
    QSlider *ReverbReflections = nullptr;
    QSlider *ReverbReflectionsDelay = nullptr;
    QSlider *ReverbReverb = nullptr;
    QSlider *ReverbReverbDelay = nullptr;
    QSlider *ReverbDiffusion = nullptr;
    QSlider *ReverbDensity = nullptr;
    QSlider *ReverbHFReference = nullptr;
    QLabel *ReverbPlbl[12] = {};
    QLabel *Reverblbl[12] = {};
    QPushButton *btnReverbReset = nullptr;

  private:
    void buildEqualizer();
    void buildChorus();
    void buildFlanger();
    void buildEcho();
    void buildGargle();
    void buildReverb();
    void buildOnBoxes();
    // Hands the keyboard focus to the focus target, as every handler of the rack ends.
    void giveFocus();

    QWidget *window_;
    QWidget *focusTarget_;
    // The reverb's sliders in row order.
    QSlider *reverbRows_[12] = {};
    bool outputPaused_ = false;
};
