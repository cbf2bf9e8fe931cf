// Small helpers of the shell tests: one QApplication for the test program, and message boxes that
// record what they would have shown.
#pragma once

#include "message_box.h"

#include <QApplication>
#include <QString>

#include <vector>

namespace shell_tests {

// The test program's application object, created on first use (offscreen under ctest).
inline QApplication &application() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *created = new QApplication(argc, argv);
        QApplication::setApplicationName("Velmorinth");
        return created;
    }();
    return *app;
}

struct ShownMessage {
    QString text;
    QString caption;
    MessageBoxes::Icon icon;
};

class RecordingMessageBoxes final : public MessageBoxes {
  public:
    RecordingMessageBoxes() { setMessageBoxes(this); }
    ~RecordingMessageBoxes() override { setMessageBoxes(nullptr); }
    void show(const QString &text, const QString &caption, Icon icon) override {
        shown.push_back({text, caption, icon});
    }
    std::vector<ShownMessage> shown;
};

} // namespace shell_tests
