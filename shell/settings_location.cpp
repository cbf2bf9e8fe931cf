/*
 * Decides where the settings snapshot is written and creates that directory when needed.
 * snapshotDirectory combines the state directory built from XDG_STATE_HOME and the home path with
 * the executable's directory, and chooseSnapshotDirectory picks between them using whichever
 * writability check is installed. The snapshot writer calls makePrivateDirectory when the chosen
 * directory is missing.
 */
#include "settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Set by setWritableCheck; while it is empty, snapshotDirectory uses fileSystemSaysWritable.
std::function<bool(const QString &)> installedCheck;

bool fileSystemSaysWritable(const QString &directory) {
    const QFileInfo info(directory);
    // A missing path or a plain file answers false, so the program directory is passed over.
    return info.isDir() && info.isWritable();
}

} // namespace

QString userStateDirectory(const QString &xdgStateHome, const QString &home) {
    // A relative value is ignored as well as an empty one: with "state" and home "/home/a" the
    // result is "/home/a/.local/state/velmorinth".
    const QString base = QDir::isAbsolutePath(xdgStateHome)
                             ? xdgStateHome
                             : QDir(home).filePath(QStringLiteral(".local/state"));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("velmorinth")));
}

QString chooseSnapshotDirectory(const QString &programDirectory, const QString &stateDirectory,
                                const std::function<bool(const QString &)> &isWritable) {
    return isWritable(programDirectory) ? programDirectory : stateDirectory;
}

QString snapshotDirectory() {
    const QString state =
        userStateDirectory(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    return chooseSnapshotDirectory(QCoreApplication::applicationDirPath(), state,
                                   installedCheck ? installedCheck : fileSystemSaysWritable);
}

void setWritableCheck(std::function<bool(const QString &)> check) {
    installedCheck = std::move(check);
}

bool makePrivateDirectory(const QString &directory) {
    const QString clean = QDir::cleanPath(QDir(directory).absolutePath());
    // Each missing part from the top down, so that every folder made here is the user's alone.
    for (qsizetype slash = clean.indexOf('/', 1);; slash = clean.indexOf('/', slash + 1)) {
        const QString part = slash < 0 ? clean : clean.left(slash);
        // EEXIST is accepted because existing parents are normal, and their modes are left as they
        // are.
        if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0) break;
    }
    // A plain file of that name also gives EEXIST, so the result checks for a directory.
    return QFileInfo(clean).isDir();
}
