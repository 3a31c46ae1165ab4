/*
 * Routes every open and save choice through one replaceable FileDialogs object. ChooseFileToOpen
 * and ChooseFileToSave forward to g_dialogs, which starts as the Qt-backed RealFileDialogs and can
 * be swapped by SetFileDialogs. Both real methods share Run and differ only in accept mode.
 */
#include "gui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace lk {

namespace {

QString Run(QFileDialog::AcceptMode mode, const FileDialogRequest& request) {
    QFileDialog dialog(request.owner, request.caption,
                       request.folder.isEmpty() ? QDir::currentPath() : request.folder,
                       request.filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancel, or an accepted dialog with nothing selected, yields an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

class RealFileDialogs : public FileDialogs {
public:
    QString OpenFile(const FileDialogRequest& request) override {
        return Run(QFileDialog::AcceptOpen, request);
    }
    QString SaveFile(const FileDialogRequest& request) override {
        return Run(QFileDialog::AcceptSave, request);
    }
};

RealFileDialogs g_realDialogs;
FileDialogs* g_dialogs = &g_realDialogs;

} // namespace

void SetFileDialogs(FileDialogs* dialogs) {
    // Null restores the real dialogs, so g_dialogs is never null.
    g_dialogs = dialogs != nullptr ? dialogs : &g_realDialogs;
}

QString ChooseFileToOpen(const FileDialogRequest& request) {
    return g_dialogs->OpenFile(request);
}

QString ChooseFileToSave(const FileDialogRequest& request) {
    return g_dialogs->SaveFile(request);
}

} // namespace lk
