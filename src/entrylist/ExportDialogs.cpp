#include "entrylist/ExportDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/FileType.h"
#include "entrylist/ExportFailures.h"

ExportDialogs::~ExportDialogs() = default;

namespace {

class StandardDialogs final : public ExportDialogs {
public:
    FolderItemPtr SaveFile(QWidget* parent, const FileType* type, const QString& defaultName) override {
        // QFileDialog asks before replacing an existing file.
        const QString path = QFileDialog::getSaveFileName(parent, QString(), defaultName,
                                                          type ? type->NameFilter() : QString());
        if (path.isEmpty()) return nullptr;
        return FolderItem::At(path.toStdString());
    }

    FolderItemPtr SelectFolder(QWidget* parent) override {
        const QString path = QFileDialog::getExistingDirectory(parent);
        if (path.isEmpty()) return nullptr;
        return FolderItem::At(path.toStdString());
    }

    void ReportFailures(QWidget* parent, const ExportFailures& failures) override {
        QMessageBox::warning(parent, QString(), failures.Message());
    }
};

}  // namespace

std::shared_ptr<ExportDialogs> ExportDialogs::Standard() {
    static const std::shared_ptr<ExportDialogs> dialogs = std::make_shared<StandardDialogs>();
    return dialogs;
}
