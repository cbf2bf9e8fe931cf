// Message boxes that record what they were asked to show, in order, instead of showing it.
// Installed for the object's lifetime.
#pragma once

#include "message_box.h"
#include "qt_printers.h"

#include <QString>

#include <ostream>
#include <vector>

struct ShownMessage {
    QString text;
    QString caption;
    MessageBoxes::Icon icon = MessageBoxes::Icon::None;
    bool operator==(const ShownMessage &) const = default;
};

void PrintTo(const ShownMessage &message, std::ostream *out);

class RecordingMessageBoxes final : public MessageBoxes {
  public:
    RecordingMessageBoxes() { setMessageBoxes(this); }
    ~RecordingMessageBoxes() override { setMessageBoxes(nullptr); }
    RecordingMessageBoxes(const RecordingMessageBoxes &) = delete;
    RecordingMessageBoxes &operator=(const RecordingMessageBoxes &) = delete;

    void show(const QString &text, const QString &caption, Icon icon) override {
        shown.push_back({text, caption, icon});
    }

    std::vector<ShownMessage> shown;
};

// An error box as the program shows them.
inline ShownMessage errorBox(const QString &text, const QString &caption) {
    return {text, caption, MessageBoxes::Icon::Error};
}
