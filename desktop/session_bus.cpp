/*
 * The real SessionBus forwards each call to Qt's session bus connection, fetched anew on every
 * call. sessionBus() returns the installed replacement when there is one, and otherwise a single
 * static real bus built on first use.
 */
#include "session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

class RealSessionBus final : public SessionBus {
  public:
    bool isConnected() override { return connection().isConnected(); }

    bool hasOwner(const QString &name) override {
        QDBusConnectionInterface *bus = connection().interface();
        // With no bus interface, or a failed query (its value() then defaults to false), the name
        // counts as unowned.
        return bus && bus->isServiceRegistered(name).value();
    }

    bool registerService(const QString &name) override {
        QDBusConnectionInterface *bus = connection().interface();
        if (!bus) return false;
        // DontQueueService makes a taken name fail at once; DontAllowReplacement keeps another
        // program from taking it over later.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement);
        return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    }

    bool registerObject(const QString &path, QObject *object) override {
        // ExportAdaptors publishes only the adaptors attached to the object, not its own slots or
        // properties.
        return connection().registerObject(path, object, QDBusConnection::ExportAdaptors);
    }

    bool send(const QDBusMessage &message) override { return connection().send(message); }

    QDBusMessage call(const QDBusMessage &message, int timeoutMs) override {
        // QDBus::Block waits for the reply without running the event loop.
        return connection().call(message, QDBus::Block, timeoutMs);
    }

  private:
    static QDBusConnection connection() { return QDBusConnection::sessionBus(); }
};

SessionBus *installed = nullptr;

} // namespace

SessionBus &sessionBus() {
    static RealSessionBus real;
    return installed ? *installed : real;
}

// Passing nullptr returns sessionBus() to the real bus.
void setSessionBus(SessionBus *replacement) {
    installed = replacement;
}
