#include "single_instance.h"

#include "desktop_names.h"
#include "session_bus.h"

#include <QUrl>

namespace {

// Long enough for a player that is busy starting up; a hung one lets this start go its own way.
constexpr int ReplyTimeoutMs = 10000;

bool callRunningPlayer(SessionBus &bus, const char *interface, const char *method,
                       const QVariantList &arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(desktop::MprisBusName), QString::fromLatin1(desktop::MprisObjectPath),
        QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(arguments);
    return bus.call(message, ReplyTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool handOverToRunningPlayer(SessionBus &bus, const std::optional<QString> &file) {
    if (!file) return callRunningPlayer(bus, desktop::MprisRootInterface, "Raise", {});
    const QString uri = QUrl::fromLocalFile(*file).toString(QUrl::FullyEncoded);
    if (!callRunningPlayer(bus, desktop::MprisPlayerInterface, "OpenUri", {uri})) return false;
    // The file is handed over: however the raise goes, a second player would be one too many.
    callRunningPlayer(bus, desktop::MprisRootInterface, "Raise", {});
    return true;
}
