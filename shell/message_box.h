// How the windows show a modal message. The real one uses QMessageBox; tests record the calls.
#pragma once

#include <QString>

class QWidget;

class MessageBoxes {
  public:
    enum class Icon { None, Error };
    virtual ~MessageBoxes() = default;
    virtual void show(const QString &text, const QString &caption, Icon icon) = 0;
};

// The process-wide message boxes: the real ones unless a test installed others (not owned).
MessageBoxes &messageBoxes();
void setMessageBoxes(MessageBoxes *replacement);
