/*
 * Forwards each MPRIS property read and method call to the MediaPlayerService given at
 * construction, which is also each adaptor's QObject parent, so the adaptors go away when the
 * service does. Identity, desktop entry, URI schemes and MIME types are the only things answered
 * here, and all are fixed. OpenUri is the one call that decides something: it passes local files
 * on and has the service refuse the rest.
 */
#include "mpris_adaptors.h"

#include "desktop_names.h"
#include "local_file.h"
#include "media_player_service.h"
#include "media_types.h"

#include <QUrl>

MprisRootAdaptor::MprisRootAdaptor(MediaPlayerService *service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Velmorinth");
}

QString MprisRootAdaptor::desktopEntry() const {
    return QString::fromLatin1(desktop::ApplicationId);
}

QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
    return playableMediaTypes();
}

void MprisRootAdaptor::Raise() {
    service_->requestRaise();
}

void MprisRootAdaptor::Quit() {
    service_->requestQuit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaPlayerService *service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return service_->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return service_->metadata();
}

double MprisPlayerAdaptor::volume() const {
    return service_->volume();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    service_->setVolume(volume);
}

void MprisPlayerAdaptor::Play() {
    service_->requestPlay();
}

void MprisPlayerAdaptor::Pause() {
    service_->requestPause();
}

void MprisPlayerAdaptor::PlayPause() {
    service_->requestPlayPause();
}

void MprisPlayerAdaptor::Stop() {
    service_->requestStop();
}

void MprisPlayerAdaptor::OpenUri(const QString &uri) {
    // A URI that localFileOf turns into a path is passed on as that path. Any other URI gets an
    // error reply naming it, so the caller hears why nothing happened.
    if (const std::optional<QString> file = localFileOf(QUrl(uri))) {
        service_->requestOpen(*file);
        return;
    }
    service_->refuse(QStringLiteral("Velmorinth opens local files only: %1").arg(uri));
}
