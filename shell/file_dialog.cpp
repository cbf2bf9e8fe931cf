/*
 * Supplies the player's open-file dialog. makeFileDialog returns whatever an installed factory
 * makes, or else a QFileDialog-backed one. The Qt version converts the pipe-separated filter into
 * Qt name filters on every run. It keeps the chosen path, which preselects the file the next time.
 */
#include "file_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// "Text|*.A;*.B|..." to Qt's "Text (*.A *.B);;..." with the patterns matched in any case.
QStringList toQtFilters(const QString &filter) {
    // Parts alternate between text and patterns; a trailing text with no pattern part is dropped.
    // Example: "Songs|*.MOD;*.XM" becomes "Songs (*.MOD *.mod *.XM *.xm)".
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            patterns << p;
            // The lower-case form is added only when it differs, so patterns already in lower case
            // are not listed twice.
            if (p.toLower() != p) patterns << p.toLower();
        }
        QString text = parts[i];
        text.replace('(', '[').replace(')', ']'); // Qt reads the last (...) as the pattern list
        out << text + " (" + patterns.join(' ') + ")";
    }
    return out;
}

class QtFileDialog final : public FileDialog {
  public:
    void setFilter(const QString &filter) override { filter_ = filter; }
    QString filter() const override { return filter_; }
    bool execute(QWidget *parent) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(toQtFilters(filter_));
        if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
        // A cancel or an empty selection returns before fileName_ is touched.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        fileName_ = dialog.selectedFiles().first();
        return true;
    }
    QString fileName() const override { return fileName_; }
    void setFileName(const QString &path) override { fileName_ = path; }

  private:
    QString filter_;
    QString fileName_;
};

// Empty until setFileDialogFactory is called; installing an empty function goes back to the Qt
// dialog.
FileDialogFactory installedFactory;

} // namespace

std::unique_ptr<FileDialog> makeFileDialog() {
    if (installedFactory) return installedFactory();
    return std::make_unique<QtFileDialog>();
}

void setFileDialogFactory(FileDialogFactory factory) {
    installedFactory = std::move(factory);
}
