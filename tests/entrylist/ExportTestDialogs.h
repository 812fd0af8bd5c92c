// Dialogs that answer without a user: a file or folder given in advance (or
// nil, the cancel), and a record of what was asked and reported.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/FileType.h"
#include "entrylist/ExportDialogs.h"
#include "entrylist/ExportFailures.h"

class ExportTestDialogs : public ExportDialogs {
public:
    FolderItemPtr saveAnswer;
    FolderItemPtr folderAnswer;

    int saveCalls = 0;
    QString savedTypeName;  // "" when no type was given
    QString savedDefaultName;
    int folderCalls = 0;
    std::vector<ExportFailures> reports;

    FolderItemPtr SaveFile(QWidget*, const FileType* type, const QString& defaultName) override {
        ++saveCalls;
        savedTypeName = type ? type->Name : QString();
        savedDefaultName = defaultName;
        return saveAnswer;
    }
    FolderItemPtr SelectFolder(QWidget*) override {
        ++folderCalls;
        return folderAnswer;
    }
    void ReportFailures(QWidget*, const ExportFailures& failures) override { reports.push_back(failures); }
};
