#include "local_file.h"

#include <QDir>

std::optional<QString> localFileOf(const QUrl &url) {
    if (!url.isLocalFile()) return std::nullopt;
    QUrl here = url;
    if (here.host() == QLatin1String("localhost")) here.setHost({});
    // A host left is another machine (toLocalFile would make it a network path).
    if (!here.host().isEmpty()) return std::nullopt;
    const QString path = here.toLocalFile();
    if (path.isEmpty()) return std::nullopt;
    return QDir::cleanPath(path);
}
