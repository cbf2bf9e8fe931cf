// Helpers for the tests of the installed tree: where it is, and running programs on it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace installed {

// The prefix the tests' fixture installed into (ctest sets VELMORINTH_INSTALLED).
inline QString prefix() {
    return qEnvironmentVariable("VELMORINTH_INSTALLED");
}

struct Run {
    int code = -1;
    QString out;
    QString err;
    bool ok() const { return code == 0; }
};

// Runs a program to its end (at most `timeoutMs`), without a shell.
inline Run run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(10000)) return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline bool available(const QString &program) {
    return run(QStringLiteral("sh"), {QStringLiteral("-c"), "command -v " + program}).ok();
}

} // namespace installed

// Every test of the installed tree needs it; a missing one is a failure, not a skip.
#define REQUIRE_INSTALLED_TREE()                                                                   \
    ASSERT_FALSE(installed::prefix().isEmpty())                                                    \
        << "VELMORINTH_INSTALLED is not set: run these tests through ctest"
