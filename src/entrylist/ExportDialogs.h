// The dialogs of the copy and export commands, behind an interface so that a
// window can use the standard ones and tests can answer them without a user.
#pragma once

#include <QString>
#include <memory>

#include "platform/FolderItem.h"

class ExportFailures;
class FileType;
class QWidget;

class ExportDialogs {
public:
    virtual ~ExportDialogs();

    // The save dialog: type (may be nil) filters the files shown, defaultName
    // is offered. Gives the chosen file or nil when the user cancels. It asks
    // before an existing file is replaced, so a file it gives may be replaced.
    virtual FolderItemPtr SaveFile(QWidget* parent, const FileType* type, const QString& defaultName) = 0;
    // The folder dialog: the chosen folder or nil when the user cancels.
    virtual FolderItemPtr SelectFolder(QWidget* parent) = 0;
    // Tells the user, once, which files an export could not write.
    virtual void ReportFailures(QWidget* parent, const ExportFailures& failures) = 0;

    // The standard dialogs (QFileDialog, QMessageBox), one set for the run:
    // the save and folder dialogs open in the folder that the run's last
    // export went to, the user's Documents folder before any.
    static std::shared_ptr<ExportDialogs> Standard();
    // A set of standard dialogs of its own whose first folder is firstFolder.
    static std::shared_ptr<ExportDialogs> NewStandard(const QString& firstFolder);
};
