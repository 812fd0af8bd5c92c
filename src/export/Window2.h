// The export sheet: carries out the batch exports of one main window's entry
// list into a chosen folder, showing a heading, the name of the file being
// written and a progress bar. At most one exists; it is shown as a
// window-modal sheet attached to the top of the main window (it follows the
// window when that moves) for the length of one export and goes away at its
// end.
//
// The export runs inside the menu command. So that the sheet is on screen
// before the first file is written and the windows keep being drawn, the
// export waits (bounded) for the window system to expose the sheet, and lets
// paint and expose events through with every row; user input waits until the
// export is done, so no command can start inside it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "entrylist/ExportFailures.h"
#include "entrylist/ExportNaming.h"
#include "platform/FolderItem.h"

class MyIPAListBox;
class QLabel;
class QProgressBar;

class Window2 : public QDialog {
    Q_OBJECT
public:
    // The export sheet that exists, or a new one.
    static Window2* Instance();
    // Makes the list's batch-export commands run on the export sheet, shown
    // over window (the list's main window).
    static void AttachTo(MyIPAListBox* plb, QWidget* window);

    std::int32_t mCheckOnly = 0;      // the ExportMode of the running export
    std::int32_t mExportCounter = 0;  // conversions started in it; numbers their working files

    QProgressBar* ExportPB() const { return mExportPB; }
    QLabel* nameST() const { return mNameST; }
    QLabel* exST() const { return mExST; }

    // Exports the rows of plb that mode takes (0 all, 1 checked, 2 selected,
    // 3 selected sounds and movies as M4A; others as 0) into folder, with the
    // sheet shown over window. Ends by making the list's current row current
    // again and closing the sheet. Gives what could not be written.
    // A file never replaces one that is in the folder already: it gets a
    // numbered name ("Icon (2).png").
    ExportFailures ExportAll(MyIPAListBox* plb, QWidget* window, const FolderItemPtr& folder, std::int32_t mode);

    // Converts one sound or movie file into "<name>.m4a" in folder by way of
    // the working file "0001.m4a" (numbered by mExportCounter). A picture file
    // is passed over; a failure is added to failures.
    void ExportAsM4A(const FolderItemPtr& src, const FolderItemPtr& folder, ExportFailures& failures);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window2();
    void Layout();
    void CreateControls();
    void _CreateControls0();

    // Shows the sheet attached to window and waits until it is drawn.
    void ShowAttached(QWidget* window);
    // Top centre of the window's client area.
    void PlaceOver(const QWidget* window);

    void ExportRow(MyIPAListBox& plb, int row, const FolderItemPtr& folder, ExportFailures& failures);
    void CopyInto(const FolderItem& file, const FolderItem& folder, ExportFailures& failures);
    // A free name in folder (ExportNaming::FreeChild), remembering per folder
    // and name where the numbered forms stand for the rest of the export.
    FolderItemPtr FreeChild(const FolderItem& folder, const std::string& name, ExportNaming::Status* status);

    std::unordered_map<std::string, int> mNextNumber;
    bool mExporting = false;

    QProgressBar* mExportPB = nullptr;
    QLabel* mNameST = nullptr;
    QLabel* mExST = nullptr;
};
