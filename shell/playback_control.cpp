// The transport of the player window: choosing a file, playing and stopping it, the channel
// volume and the frequency group.
#include "effects_rack.h"
#include "fmod.h"
#include "fmoderrors.h"
#include "frequency_setting.h"
#include "message_box.h"
#include "playback_state.h"
#include "player_window.h"
#include "spectrum_panel.h"
#include "window_caption.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

FMUSIC_MODULE *SongHandle = nullptr;
FSOUND_STREAM *StreamHandle = nullptr;
int StreamChannel = 0;
bool IsPlaying = false;
int BaseFrequency = 0;
int32_t FrequencySetting = 0;

namespace {

constexpr unsigned StreamMode = FSOUND_NORMAL | FSOUND_LOOP_NORMAL;
constexpr int StreamVolume = 128;

void showEngineError(const char *caption) {
    messageBoxes().show(QString::fromUtf8(EngineErrorText(FSOUND_GetError())),
                        QString::fromUtf8(caption), MessageBoxes::Icon::Error);
}

// The old file is of no further use once another is chosen; the engine may have its memory back.
void releaseLoadedFile() {
    if (SongHandle) FMUSIC_FreeSong(SongHandle);
    if (StreamHandle) FSOUND_Stream_Close(StreamHandle);
    SongHandle = nullptr;
    StreamHandle = nullptr;
}

// Offered to the song loader first, then opened as a stream.
void loadFile(const QString &fileName) {
    releaseLoadedFile();
    const QByteArray path = QFile::encodeName(fileName);
    SongHandle = FMUSIC_LoadSong(path.constData());
    if (!SongHandle) StreamHandle = FSOUND_Stream_Open(path.constData(), StreamMode, 0, 0);
    if (!SongHandle && !StreamHandle) showEngineError("Betöltési hiba!");
}

} // namespace

void TForm1::btnLoadClick(QObject *sender) {
    if (dlgOpen->execute(this)) {
        btnStopClick(sender);
        loadFile(dlgOpen->fileName());
    }
    // Also after a cancelled dialog: the name of the file last chosen in it, if any.
    setWindowCaption(*this, QFileInfo(dlgOpen->fileName()).fileName());
    focusSpectrumPanel();
    emit playbackChanged();
}

void TForm1::openFile(const QString &path) {
    // The dialog then opens at this file, and its name stays the caption after a cancel.
    dlgOpen->setFileName(path);
    btnStopClick(nullptr);
    loadFile(path);
    setWindowTitle(QFileInfo(path).fileName());
    focusSpectrumPanel();
    if (SongHandle || StreamHandle) btnPlayClick(nullptr);
    emit playbackChanged();
}

void TForm1::btnPlayClick(QObject *sender) {
    if (IsPlaying) btnStopClick(sender);
    if (SongHandle) {
        IsPlaying = FMUSIC_PlaySong(SongHandle);
        if (!IsPlaying) showEngineError("Play song");
    } else if (StreamHandle) {
        StreamChannel = FSOUND_Stream_Play(FSOUND_FREE, StreamHandle);
        IsPlaying = StreamChannel >= 0;
        if (!IsPlaying) {
            showEngineError("Play stream");
        } else {
            FSOUND_SetPan(StreamChannel, FSOUND_STEREOPAN);
            FSOUND_SetVolume(StreamChannel, StreamVolume);
            trkVolume->setValue(StreamVolume);
            OnChange(sender);
        }
    }
    // Also when nothing is loaded or the play failed.
    BaseFrequency = FSOUND_GetFrequency(StreamChannel);
    SetFrequencyBox->setTitle(QStringLiteral(" Frequency %1 ").arg(BaseFrequency));
    FrequencyPlbl1->setText(QString::number(BaseFrequency));
    SetFrequencyForward->setValue(BaseFrequency);
    focusSpectrumPanel();
    emit playbackChanged();
}

// The handles stay, so Play can start the same file again.
void TForm1::btnStopClick(QObject *) {
    if (SongHandle) FMUSIC_StopSong(SongHandle);
    if (StreamHandle) FSOUND_Stream_Stop(StreamHandle);
    IsPlaying = false;
    // An output the desktop paused is live again for whatever plays next.
    if (Rack && Rack->outputPaused()) Rack->pauseOutput(false);
    focusSpectrumPanel();
    emit playbackChanged();
}

void TForm1::FrequencyChange(QObject *) {
    const int position = SetFrequencyForward->value();
    FSOUND_SetFrequency(StreamChannel, position);
    FrequencyPlbl1->setText(QString::number(position));
    FrequencySetting = position;
    focusSpectrumPanel();
}

// The slider runs FrequencyChange only if its position really changes.
void TForm1::btnFrequencyResetClick(QObject *) {
    SetFrequencyForward->setValue(BaseFrequency);
}

void TForm1::trkVolumeChange(QObject *) {
    FSOUND_SetVolume(StreamChannel, trkVolume->value());
    focusSpectrumPanel();
}
