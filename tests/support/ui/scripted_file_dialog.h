// An open-file dialog that answers from a script: each run takes the next answer, a path or a
// cancel (an empty script cancels). Like the real one it remembers the file last chosen.
#pragma once

#include "file_dialog.h"

#include <deque>
#include <optional>

class ScriptedFileDialog final : public FileDialog {
  public:
    void choose(const QString &path) { answers_.push_back(path); }
    void cancel() { answers_.push_back(std::nullopt); }

    void setFilter(const QString &filter) override { filter_ = filter; }
    QString filter() const override { return filter_; }
    bool execute(QWidget *parent) override;
    QString fileName() const override { return fileName_; }
    void setFileName(const QString &path) override { fileName_ = path; }

    int runs = 0;

  private:
    std::deque<std::optional<QString>> answers_;
    QString filter_;
    QString fileName_;
};

// Has makeFileDialog hand out scripted dialogs for the object's lifetime; `last` is the latest.
class ScriptedFileDialogs {
  public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs &) = delete;
    ScriptedFileDialogs &operator=(const ScriptedFileDialogs &) = delete;

    ScriptedFileDialog *last = nullptr;
};
