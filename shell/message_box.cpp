/*
 * Supplies the process-wide MessageBoxes: a function-local QtMessageBoxes, unless setMessageBoxes
 * installed a replacement. Passing null returns to the real one.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class QtMessageBoxes final : public MessageBoxes {
  public:
    void show(const QString &text, const QString &caption, Icon icon) override {
        // Modal, parented to the active window; exec() returns once the box is dismissed.
        QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                        text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
};

MessageBoxes *installed = nullptr;

} // namespace

MessageBoxes &messageBoxes() {
    static QtMessageBoxes real;
    return installed ? *installed : real;
}

void setMessageBoxes(MessageBoxes *replacement) { installed = replacement; }
