/*
 * The standard export dialogs, built on QFileDialog and QMessageBox. Each set remembers the folder
 * the last save or folder choice went to, and opens its next dialog there. Standard() builds one
 * set on first use and hands that same set to every caller, so the remembered folder is shared
 * across the run. It starts in Documents, or in the home folder when Documents is unknown or
 * missing. NewStandard builds a separate set each time.
 */
#include "entrylist/ExportDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/FileDialogSize.h"
#include "app/FileType.h"
#include "entrylist/ExportFailures.h"

ExportDialogs::~ExportDialogs() = default;

namespace {

// The Qt path is converted into the local file-name encoding before it becomes a FolderItem.
FolderItemPtr ItemAt(const QString& path) {
    return FolderItem::At(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

class StandardDialogs final : public ExportDialogs {
public:
    explicit StandardDialogs(const QString& firstFolder) : mFolder(firstFolder) {}

    FolderItemPtr SaveFile(QWidget* parent, const FileType* type, const QString& defaultName) override {
        // The dialog opens with defaultName already chosen inside the remembered folder. With no
        // type, no filter is set.
        QFileDialog dialog(parent, QString(), QDir(mFolder).filePath(defaultName),
                           type ? type->NameFilter() : QString());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);  // asks before replacing an existing file
        const QString path = Run(dialog);
        if (path.isEmpty()) return nullptr;
        // The folder holding the chosen file is remembered, not the file itself.
        mFolder = QFileInfo(path).absolutePath();
        return ItemAt(path);
    }

    FolderItemPtr SelectFolder(QWidget* parent) override {
        QFileDialog dialog(parent, QString(), mFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        const QString path = Run(dialog);
        if (path.isEmpty()) return nullptr;
        // Here the chosen folder itself is remembered.
        mFolder = path;
        return ItemAt(path);
    }

    void ReportFailures(QWidget* parent, const ExportFailures& failures) override {
        // All the failures go into a single warning.
        QMessageBox::warning(parent, QString(), failures.Message());
    }

private:
    // The chosen path, or empty when the user cancels.
    static QString Run(QFileDialog& dialog) {
        // The dialog is sized before it is shown.
        FileDialogSize::Fit(dialog);
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QStringList chosen = dialog.selectedFiles();
        // An accepted dialog with nothing selected is treated as cancelled.
        return chosen.isEmpty() ? QString() : chosen.first();
    }

    QString mFolder;  // where the last export of the run went
};

}  // namespace

std::shared_ptr<ExportDialogs> ExportDialogs::Standard() {
    // This static is created once, on the first call; later calls return the same set.
    static const std::shared_ptr<ExportDialogs> dialogs = [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Documents is used only when its path is known and the folder exists.
        return NewStandard(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
    }();
    return dialogs;
}

std::shared_ptr<ExportDialogs> ExportDialogs::NewStandard(const QString& firstFolder) {
    return std::make_shared<StandardDialogs>(firstFolder);
}
