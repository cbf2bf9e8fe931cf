/*
 * Scripted dialogs: execute uses up queued answers, and a factory makes a fresh dialog per
 * request, remembering the newest in last.
 */
#include "scripted_file_dialog.h"

bool ScriptedFileDialog::execute(QWidget *) {
    ++runs;
    if (answers_.empty()) return false;
    const std::optional<QString> answer = answers_.front();
    answers_.pop_front();
    // A cancel leaves fileName_ as it was, so the file last chosen survives it.
    if (!answer) return false;
    fileName_ = *answer;
    return true;
}

ScriptedFileDialogs::ScriptedFileDialogs() {
    setFileDialogFactory([this] {
        auto dialog = std::make_unique<ScriptedFileDialog>();
        last = dialog.get();
        return dialog;
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs() {
    setFileDialogFactory(nullptr);
}
