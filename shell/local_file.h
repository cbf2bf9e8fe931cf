// Whether an address names a file on this machine, for files handed to the player from outside
// (dropped, given on the command line, sent by the desktop). Nothing of the network is opened.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The file's path for a file: URL of this machine; nullopt for any other scheme or host.
std::optional<QString> localFileOf(const QUrl &url);
