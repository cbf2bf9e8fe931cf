// The session bus as the program uses it: to be one player at a time and to offer MPRIS. The real
// one is Qt's session bus connection; window tests put a recording fake in its place.
#pragma once

#include <QDBusMessage>
#include <QString>

class QObject;

class SessionBus {
  public:
    virtual ~SessionBus() = default;

    // False when there is no session bus (the player then runs on its own).
    virtual bool isConnected() = 0;
    // Whether some program holds `name` now.
    virtual bool hasOwner(const QString &name) = 0;
    // Takes `name` for this program; false when another holds it (no waiting in line for it).
    virtual bool registerService(const QString &name) = 0;
    // Publishes the D-Bus adaptors of `object` at `path`.
    virtual bool registerObject(const QString &path, QObject *object) = 0;
    // Sends a signal.
    virtual bool send(const QDBusMessage &message) = 0;
    // Calls a method and waits for its reply (an error reply when it fails or takes too long).
    virtual QDBusMessage call(const QDBusMessage &message, int timeoutMs) = 0;
};

// The process-wide bus: the real one unless a test installed another (not owned).
SessionBus &sessionBus();
void setSessionBus(SessionBus *replacement);
