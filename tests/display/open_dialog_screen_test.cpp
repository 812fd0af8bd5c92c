// The open dialog at launch, Qt's own file dialog on an X server: its Size,
// Type and Date columns are wide enough for what they show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "DisplayTestApp.h"
#include "TestApp.h"
#include "app/App.h"

namespace fs = std::filesystem;

namespace {

struct ColumnSeen {
    int width = 0;   // the column's width
    int needed = 0;  // the widest cell's (and the heading's) wish
};

TEST(OpenDialogOnScreen, SizeTypeAndDateColumnsShowWhole) {
    REQUIRE_DISPLAY();
    App& app = *DisplayTestApp();
    const fs::path root = NewTestFolder();
    // The dialog keeps its state in Qt's settings: the test's are its own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(root / "settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(root / "settings"));
    const fs::path apps = root / "Music" / "iTunes" / "Mobile Applications";
    fs::create_directories(apps);
    std::ofstream(apps / "Some Application 1.2.3.ipa") << std::string(42500, 'x');  // "41.50 KiB"
    std::ofstream(apps / "Game.zip") << std::string(1234567, 'x');
    app.SetMusicFolderLookup([&] { return FolderItem::At(root / "Music"); });

    bool found = false, fits = false;
    std::vector<ColumnSeen> columns;
    QRect dialogGeometry;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        found = true;
        QTreeView* view = dialog->findChild<QTreeView*>();
        if (!view) {
            dialog->reject();
            return;
        }
        const QHeaderView& header = *view->header();
        auto measure = [&] {
            columns.assign(size_t(header.count()), {});
            const QModelIndex parent = view->rootIndex();
            const int rows = view->model()->rowCount(parent);
            if (rows < 2) return false;
            bool ok = true;
            for (int c = 1; c < header.count(); ++c) {
                ColumnSeen& seen = columns[size_t(c)];
                seen.width = header.sectionSize(c);
                seen.needed = header.sectionSizeHint(c);
                for (int r = 0; r < rows; ++r)
                    seen.needed = qMax(seen.needed, view->sizeHintForIndex(view->model()->index(r, c, parent)).width());
                ok = ok && seen.width >= seen.needed;
            }
            // All of them beside the name column, without scrolling.
            return ok && header.length() <= view->viewport()->width();
        };
        fits = WaitFor(measure, 5000);
        dialogGeometry = dialog->frameGeometry();
        dialog->reject();
    });
    poll.start(20);
    app.DoOpenFile(nullptr);

    ASSERT_TRUE(found);
    EXPECT_TRUE(fits);
    for (size_t c = 1; c < columns.size(); ++c)
        EXPECT_GE(columns[c].width, columns[c].needed) << "column " << c;
    // And the dialog still fits the screen.
    EXPECT_TRUE(app.primaryScreen()->availableGeometry().contains(dialogGeometry));
}

}  // namespace
