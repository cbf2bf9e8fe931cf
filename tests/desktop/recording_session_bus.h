// A session bus that records what the program publishes, sends and calls, and answers from a
// script: which names other programs hold, and whether calls succeed.
#pragma once

#include "session_bus.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <utility>
#include <vector>

class RecordingSessionBus : public SessionBus {
  public:
    bool connected = true;
    // Names other programs hold.
    QSet<QString> heldElsewhere;
    // The reply every call gets: a plain reply, or an error (for every method, or for these).
    bool callsSucceed = true;
    QSet<QString> failingMethods;

    // What the program did, in order: "object /path", "name org.x", "call iface.Method(args)".
    QStringList log;
    std::vector<QDBusMessage> sent;

    bool isConnected() override { return connected; }
    bool hasOwner(const QString &name) override { return heldElsewhere.contains(name); }
    bool registerService(const QString &name) override {
        if (heldElsewhere.contains(name)) return false;
        log << "name " + name;
        return true;
    }
    bool registerObject(const QString &path, QObject *) override {
        log << "object " + path;
        return true;
    }
    bool send(const QDBusMessage &message) override {
        sent.push_back(message);
        return true;
    }
    QDBusMessage call(const QDBusMessage &message, int) override {
        QStringList arguments;
        for (const QVariant &argument : message.arguments())
            arguments << argument.toString();
        log << QStringLiteral("call %1 %2 %3.%4(%5)")
                   .arg(message.service(), message.path(), message.interface(), message.member(),
                        arguments.join(", "));
        return callsSucceed && !failingMethods.contains(message.member())
                   ? message.createReply()
                   : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                              QStringLiteral("no reply"));
    }

    // The PropertiesChanged signals sent, as (interface, changed properties).
    std::vector<std::pair<QString, QVariantMap>> propertiesChanged() const {
        std::vector<std::pair<QString, QVariantMap>> out;
        for (const QDBusMessage &message : sent) {
            if (message.member() != QLatin1String("PropertiesChanged")) continue;
            const QVariantList arguments = message.arguments();
            out.emplace_back(arguments.value(0).toString(), arguments.value(1).toMap());
        }
        return out;
    }
};

// Installs a recording bus for the scope's lifetime.
class RecordingSessionBusScope {
  public:
    RecordingSessionBusScope() { setSessionBus(&fake); }
    ~RecordingSessionBusScope() { setSessionBus(nullptr); }
    RecordingSessionBus fake;
};
