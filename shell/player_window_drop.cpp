// Files dropped on the player window: the first local file among them is loaded and played as
// "Load file" and "Play" would. A drop of anything else (a web address, a piece of text) is not
// taken.
#include "local_file.h"
#include "player_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {
std::optional<QString> firstLocalFile(const QMimeData *data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl &url : data->urls())
        if (const std::optional<QString> file = localFileOf(url)) return file;
    return std::nullopt;
}
} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    if (firstLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event) {
    const std::optional<QString> file = firstLocalFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    // After the drop has ended: the dragging program must not wait for a message box.
    QMetaObject::invokeMethod(
        this, [this, path = *file] { openFile(path); }, Qt::QueuedConnection);
}
