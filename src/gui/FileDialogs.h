// Every file dialog of the script page and the trace viewer goes through here, so tests can
// choose the file a user would have chosen.
#pragma once

#include <QString>

class QWidget;

namespace lk {

struct FileDialogRequest {
    QWidget* owner = nullptr;
    QString caption;
    QString folder;        // where the dialog starts; empty: the current folder
    QString filter;        // Qt filter list, entries separated by ";;"
    QString defaultSuffix; // added to a typed name without one
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or empty when the user cancelled.
    virtual QString OpenFile(const FileDialogRequest& request) = 0;
    // Asks before overwriting an existing file.
    virtual QString SaveFile(const FileDialogRequest& request) = 0;
};

// Replaces the real file dialogs (tests); null brings them back.
void SetFileDialogs(FileDialogs* dialogs);

QString ChooseFileToOpen(const FileDialogRequest& request);
QString ChooseFileToSave(const FileDialogRequest& request);

} // namespace lk
