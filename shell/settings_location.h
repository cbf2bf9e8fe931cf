// Where the settings snapshot goes: beside the program when its directory is writable (a program
// run from its build or unpacked folder), otherwise, as for a program installed under /usr, in the
// user's state directory: $XDG_STATE_HOME/velmorinth, by default ~/.local/state/velmorinth.
#pragma once

#include <QString>

#include <functional>

// $XDG_STATE_HOME/velmorinth; <home>/.local/state/velmorinth when the variable is unset, empty or
// not an absolute path.
QString userStateDirectory(const QString &xdgStateHome, const QString &home);

QString chooseSnapshotDirectory(const QString &programDirectory, const QString &stateDirectory,
                                const std::function<bool(const QString &)> &isWritable);

// The choice for this process: its executable's directory, its environment, its file system.
QString snapshotDirectory();

// Tests answer "is this directory writable?" themselves (an empty function: the file system).
void setWritableCheck(std::function<bool(const QString &)> check);

// Creates `directory` and any missing parents, private to the user (0700) as the XDG base
// directory rules ask. True when it exists afterwards.
bool makePrivateDirectory(const QString &directory);
