// The open-file dialog as the player window uses it. It remembers the file last chosen, also
// across cancelled runs. The real one uses QFileDialog; tests script the choices.
#pragma once

#include <QString>

class QWidget;

class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Filter in the form "Text|*.A;*.B|Text|*.C"; the first entry is selected at first.
    virtual void setFilter(const QString &filter) = 0;
    virtual QString filter() const = 0;
    // Shows the dialog; true if the user chose a file.
    virtual bool execute(QWidget *parent) = 0;
    // Full path of the file last chosen, or empty if none was ever chosen.
    virtual QString fileName() const = 0;
    // A file opened from outside the dialog counts as the last one chosen in it.
    virtual void setFileName(const QString &path) = 0;
};

// Makes a dialog for a window: the real one unless a test installed a factory.
#include <functional>
#include <memory>
using FileDialogFactory = std::function<std::unique_ptr<FileDialog>()>;
std::unique_ptr<FileDialog> makeFileDialog();
void setFileDialogFactory(FileDialogFactory factory);
