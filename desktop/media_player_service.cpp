/*
 * Exposes the player window to the desktop as an MPRIS2 player. Requests are queued with later(),
 * carried out on the window the way its buttons and slider would act, and then followed by
 * announceChanges(). That call compares the playback status and track with what was last told and
 * signals only what differs. The window's playbackChanged signal and the volume slider feed the
 * same announcements. Status and track are read from the shared IsPlaying, SongHandle and
 * StreamHandle globals and from the rack's paused flag, and nothing is announced until publish()
 * has succeeded.
 */
#include "media_player_service.h"

#include "background_window.h"
#include "desktop_names.h"
#include "effects_rack.h"
#include "mpris_adaptors.h"
#include "playback_state.h"
#include "player_window.h"
#include "session_bus.h"
#include "system_volume.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QSlider>
#include <QUrl>

#include <cmath>

namespace {

// Track id reported while no song or stream is loaded.
constexpr const char *NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Scale between MPRIS volume 0.0..1.0 and the 16-bit wave level; e.g. 0.5 becomes lround(32767.5)
// = 32768.
constexpr double FullWaveVolume = 65535.0;

bool fileLoaded() {
    return SongHandle != nullptr || StreamHandle != nullptr;
}

} // namespace

// The starting status and track count as already told, so the first announcement carries only what
// changes after construction; the adaptors are children of this object and are deleted with it.
MediaPlayerService::MediaPlayerService(TForm1 &window, SessionBus &bus)
    : window_(window), bus_(bus) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    toldStatus_ = playbackStatus();
    toldTrack_ = currentTrack();
    connect(&window_, &TForm1::playbackChanged, this, &MediaPlayerService::announceChanges);
    connect(window_.trkWave, &QSlider::valueChanged, this, [this] {
        announce({{QStringLiteral("Volume"), volume()}});
    });
}

MediaPlayerService::~MediaPlayerService() = default;

// The object is registered before the name, so a client that finds the name finds the object;
// announce() sends nothing unless both steps succeeded.
bool MediaPlayerService::publish() {
    if (!bus_.registerObject(QString::fromLatin1(desktop::MprisObjectPath), this)) return false;
    published_ = bus_.registerService(QString::fromLatin1(desktop::MprisBusName));
    return published_;
}

// Runs `action` on a later pass of the event loop rather than inside the D-Bus call, then
// announces what it changed; with `this` as the context, a call still queued when the service is
// destroyed is dropped.
void MediaPlayerService::later(std::function<void()> action) {
    QMetaObject::invokeMethod(
        this,
        [this, action = std::move(action)] {
            action();
            announceChanges();
        },
        Qt::QueuedConnection);
}

void MediaPlayerService::requestPlay() {
    later([this] { play(); });
}

void MediaPlayerService::requestPause() {
    later([this] { pause(); });
}

void MediaPlayerService::requestPlayPause() {
    later([this] {
        // Whether to pause or play is decided when the queued action runs, not when the request
        // arrived.
        if (playbackStatus() == QLatin1String("Playing"))
            pause();
        else
            play();
    });
}

void MediaPlayerService::requestStop() {
    later([this] {
        // The Stop button's handler is called directly, and only while playing.
        if (IsPlaying) window_.btnStopClick(nullptr);
    });
}

void MediaPlayerService::requestOpen(const QString &path) {
    later([this, path] { window_.openFile(path); });
}

void MediaPlayerService::requestRaise() {
    later([this] { raise(); });
}

// As the user closes the player window: the snapshot is written and the program ends.
void MediaPlayerService::requestQuit() {
    later([this] { window_.close(); });
}

// A paused player resumes where it is; a stopped one starts its file as "Play" does. With nothing
// loaded, or while playing, there is nothing to do.
void MediaPlayerService::play() {
    // Checked before IsPlaying because a paused player still has IsPlaying set (playbackStatus
    // reports Paused only then), so the branch below would do nothing for it.
    if (window_.Rack && window_.Rack->outputPaused()) {
        window_.Rack->pauseOutput(false);
        return;
    }
    if (!IsPlaying && fileLoaded()) window_.btnPlayClick(nullptr);
}

void MediaPlayerService::pause() {
    if (IsPlaying && window_.Rack) window_.Rack->pauseOutput(true);
}

void MediaPlayerService::raise() {
    // The background window shows the player window in front of itself.
    if (Form2) {
        // Clears only the minimised bit, so a maximised or full-screen state is kept.
        Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
        Form2->show();
    }
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

QString MediaPlayerService::playbackStatus() const {
    if (!IsPlaying) return QStringLiteral("Stopped");
    if (window_.Rack && window_.Rack->outputPaused()) return QStringLiteral("Paused");
    return QStringLiteral("Playing");
}

// Either a different handle or a different opened file name counts as a new track and takes the
// next number; the cached members change inside this const method.
QString MediaPlayerService::currentTrack() const {
    if (!fileLoaded()) return QString::fromLatin1(NoTrack);
    const void *handle = SongHandle ? static_cast<const void *>(SongHandle) : StreamHandle;
    const QString file = window_.dlgOpen->fileName();
    if (handle != trackHandle_ || file != trackFile_) {
        trackHandle_ = handle;
        trackFile_ = file;
        ++trackNumber_;
    }
    return QStringLiteral("/org/velmorinth/Velmorinth/track/%1").arg(trackNumber_);
}

// With nothing loaded, only the NoTrack id is sent; otherwise the title is the file name without
// its directory, and the url is the fully encoded file: URL.
QVariantMap MediaPlayerService::metadata() const {
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(currentTrack()))}};
    if (!fileLoaded()) return data;
    const QString file = window_.dlgOpen->fileName();
    data.insert(QStringLiteral("xesam:title"), QFileInfo(file).fileName());
    data.insert(QStringLiteral("xesam:url"),
                QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    return data;
}

// The system wave-out level is preferred when the device reports volume control and the read
// succeeds; left sits in the low 16 bits and right in the high 16 bits, and the two are averaged;
// e.g. left 65535 and right 0 give 32767, about 0.5. Otherwise the slider's position is used.
double MediaPlayerService::volume() const {
    SystemVolume &system = systemVolume();
    uint32_t packed = 0;
    if ((system.waveOutGetDevCaps() & WAVECAPS_VOLUME) != 0 &&
        system.waveOutGetVolume(packed) == 0) {
        const uint32_t average = ((packed & 0xFFFF) + (packed >> 16)) / 2;
        return average / FullWaveVolume;
    }
    return window_.trkWave->value() / FullWaveVolume;
}

// Through the "Wave volume" slider, so that the window shows it and its handler sets it.
void MediaPlayerService::setVolume(double volume) {
    // NaN is ignored; values outside 0..1 are clamped, e.g. 1.5 sets 65535.
    if (std::isnan(volume)) return;
    const int position =
        static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * FullWaveVolume));
    // Setting the same position emits no valueChanged, so the handler and the announcement are
    // done here by hand; otherwise the slider's signal brings both.
    if (window_.trkWave->value() == position) {
        window_.trkWaveChange(nullptr);
        announce({{QStringLiteral("Volume"), this->volume()}});
        return;
    }
    window_.trkWave->setValue(position);
}

// Replies with the error only to a call that came over D-Bus; from anywhere else this does
// nothing.
void MediaPlayerService::refuse(const QString &why) {
    if (calledFromDBus()) sendErrorReply(QDBusError::NotSupported, why);
}

void MediaPlayerService::announceChanges() {
    QVariantMap changed;
    const QString status = playbackStatus();
    if (status != toldStatus_) {
        toldStatus_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    const QString track = currentTrack();
    if (track != toldTrack_) {
        toldTrack_ = track;
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    if (!changed.isEmpty()) announce(changed);
}

void MediaPlayerService::announce(const QVariantMap &changed) {
    // The signal carries the interface name, the changed properties and an empty list of
    // invalidated ones.
    if (!published_) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(desktop::MprisObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(desktop::MprisPlayerInterface) << changed << QStringList();
    bus_.send(signal);
}
