// The player as the desktop sees it over MPRIS2, at /org/mpris/MediaPlayer2 under the bus name
// org.mpris.MediaPlayer2.velmorinth: media keys, panels and lock screens play, pause and stop it,
// set its wave volume, open files in it, raise and quit it; PropertiesChanged tells them what
// changed, whoever changed it.
//
// Requests act on the player window as its own controls do. They run from the event loop once the
// bus call has been answered: a message box they may open must not keep the caller waiting.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class SessionBus;
class TForm1;

// Calls to its adaptors reach it as its own, hence the bus context here.
class MediaPlayerService : public QObject, protected QDBusContext {
    Q_OBJECT
  public:
    MediaPlayerService(TForm1 &window, SessionBus &bus);
    ~MediaPlayerService() override;

    // Publishes the object, then takes the bus name. False when another player holds the name.
    bool publish();

    void requestPlay();
    void requestPause();
    void requestPlayPause();
    void requestStop();
    void requestOpen(const QString &path);
    void requestRaise();
    void requestQuit();

    // "Playing", "Paused" or "Stopped".
    QString playbackStatus() const;
    // The loaded file: its track id, name and URL; only the "no track" id when nothing is loaded.
    QVariantMap metadata() const;
    // The wave volume, 0 .. 1 (unity).
    double volume() const;
    void setVolume(double volume);

    // Answers the bus call being handled with a "not supported" error.
    void refuse(const QString &why);

    // Sends PropertiesChanged for whatever differs from what the desktop was last told.
    void announceChanges();

  private:
    void later(std::function<void()> action);
    void play();
    void pause();
    void raise();
    void announce(const QVariantMap &changed);
    // The track id of the loaded file; a new one for every load.
    QString currentTrack() const;

    TForm1 &window_;
    SessionBus &bus_;
    bool published_ = false;
    QString toldStatus_;
    QString toldTrack_;
    // What identifies a load: the handle the engine gave and the file's path.
    mutable const void *trackHandle_ = nullptr;
    mutable QString trackFile_;
    mutable int trackNumber_ = 0;
};
