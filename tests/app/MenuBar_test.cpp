/*
 * Checks the menu bar that MenuBar1::Instance builds: a File and an Edit menu whose items come in
 * a fixed order with their object names, kinds, texts and shortcuts, platform menu roles only on
 * Quit and About, global and per-window accessors that return the bar's own actions, and window
 * menu bars that show those same action objects. The expected items are kept as tables that
 * ExpectMenu compares with each menu item by item.
 */
#include "TestApp.h"

#include "app/MenuBar1.h"
#include "app/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

using Kind = MenuBar1::Kind;

// Expected state of one menu item; text and shortcut stay empty for separators, and the shortcut
// is written with Cmd+ as MenuBar1::ShortcutText shows it.
struct Row {
    const char* name;
    Kind kind;
    const char* text;
    const char* shortcut;
};

// File menu in display order; separators carry their own object names, which Item looks up like
// any other.
const Row kFile[] = {
    {"FileOpen", Kind::Plain, "Open...", "Cmd+O"},
    {"FileClose", Kind::Plain, "Close", "Cmd+W"},
    {"UntitledSeparator1", Kind::Separator, "", ""},
    {"FileExport", Kind::Plain, "Export One...", ""},
    {"FileExportAll", Kind::Plain, "Export All...", ""},
    {"FileExportChecked", Kind::Plain, "Export Checked...", ""},
    {"FileExportSelected", Kind::Plain, "Export Selected...", ""},
    {"FileExportSelectedasm4a", Kind::Plain, "Export Selected as m4a...", ""},
    {"UntitledSeparator", Kind::Separator, "", ""},
    {"FileQuit", Kind::Quit, "Quit", "Cmd+Q"},
};

// Edit menu in display order; About is listed here with the ApplicationMenu kind, though the
// platform may show it in its own application menu through its role.
const Row kEdit[] = {
    {"EditUndo", Kind::Plain, "Undo", "Cmd+Z"},
    {"UntitledMenu1", Kind::Separator, "", ""},
    {"EditCut", Kind::Plain, "Cut", "Cmd+X"},
    {"EditCopy", Kind::Plain, "Copy", "Cmd+C"},
    {"EditPaste", Kind::Plain, "Paste", "Cmd+V"},
    {"EditClear", Kind::Plain, "Clear", ""},
    {"UntitledMenu0", Kind::Separator, "", ""},
    {"EditSelectAll", Kind::Plain, "Select All", "Cmd+A"},
    {"UntitledSeparator0", Kind::Separator, "", ""},
    {"AboutBrisquel", Kind::ApplicationMenu, "About Brisquel...", ""},
};

// Compares a menu with a table row by row: the count first, then name, kind, separator flag, text
// (skipped for separators), shortcut both as shown and as a key sequence, auto-enable, and lookup
// by name.
template <size_t N>
void ExpectMenu(QMenu* menu, const Row (&rows)[N]) {
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // A count mismatch stops the check here, so the indexing below never runs past the action
    // list.
    ASSERT_EQ(actions.size(), qsizetype(N));
    for (size_t i = 0; i < N; ++i) {
        const Row& r = rows[i];
        QAction* a = actions[qsizetype(i)];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(r.name));
        EXPECT_EQ(MenuBar1::KindOf(a), r.kind);
        EXPECT_EQ(a->isSeparator(), r.kind == Kind::Separator);
        if (r.kind != Kind::Separator) {
            EXPECT_EQ(a->text(), QString::fromLatin1(r.text));
        }
        EXPECT_EQ(MenuBar1::ShortcutText(a), QString::fromLatin1(r.shortcut));
        // The table writes Cmd+ while QKeySequence text uses Ctrl+ for that key, so it is swapped
        // before comparing; an empty shortcut gives an empty sequence, matching items without one.
        QString keys = QString::fromLatin1(r.shortcut);
        keys.replace("Cmd+", "Ctrl+");
        EXPECT_EQ(a->shortcut(), QKeySequence(keys));
        // Every item, separators included, is expected to have auto-enable on.
        EXPECT_TRUE(MenuBar1::AutoEnable(a));
        // Lookup by name must return this very action, not an equal-looking one.
        EXPECT_EQ(MenuBar1::Instance()->Item(QString::fromLatin1(r.name)), a);
    }
}

TEST(MenuBar1Test, FileAndEditMenusInOrder) {
    TestApp();
    MenuBar1* bar = MenuBar1::Instance();
    // Exactly two menus, File before Edit.
    ASSERT_EQ(bar->Menus().size(), 2);
    EXPECT_EQ(bar->Menus()[0]->objectName(), "FileMenu");
    EXPECT_EQ(bar->Menus()[0]->title(), "File");
    EXPECT_EQ(bar->Menus()[1]->objectName(), "EditMenu");
    EXPECT_EQ(bar->Menus()[1]->title(), "Edit");
    for (const char* m : {"FileMenu", "EditMenu"}) {
        QAction* item = bar->Item(QString::fromLatin1(m));
        ASSERT_NE(item, nullptr);
        // The menu titles are items themselves, of kind Menu, auto-enabled and without a shortcut.
        EXPECT_EQ(MenuBar1::KindOf(item), Kind::Menu);
        EXPECT_TRUE(MenuBar1::AutoEnable(item));
        EXPECT_TRUE(item->shortcut().isEmpty());
    }
    ExpectMenu(bar->Menu("FileMenu"), kFile);
    ExpectMenu(bar->Menu("EditMenu"), kEdit);
    // 22 items: the 2 menu items plus the 10 rows of kFile and the 10 rows of kEdit.
    EXPECT_EQ(bar->Items().size(), 22);
    EXPECT_EQ(bar->Item("NoSuchItem"), nullptr);
}

TEST(MenuBar1Test, PlatformRolesOnlyForQuitAndAbout) {
    TestApp();
    for (QAction* a : MenuBar1::Instance()->Items()) {
        // Menu titles and separators are skipped; every other item must carry NoRole unless it is
        // Quit or About.
        if (MenuBar1::KindOf(a) == Kind::Menu || a->isSeparator()) continue;
        SCOPED_TRACE(a->objectName().toStdString());
        const QAction::MenuRole want = a->objectName() == "FileQuit"        ? QAction::QuitRole
                                       : a->objectName() == "AboutBrisquel" ? QAction::AboutRole
                                                                            : QAction::NoRole;
        EXPECT_EQ(a->menuRole(), want);
    }
}

TEST(MenuBar1Test, GlobalAndWindowAccessorsFindTheSharedItems) {
    TestApp();
    MenuBar1* bar = MenuBar1::Instance();
    // The free accessors return the same action objects the bar holds.
    EXPECT_EQ(::AboutBrisquel(), bar->Item("AboutBrisquel"));
    EXPECT_EQ(::EditCopy(), bar->Item("EditCopy"));
    EXPECT_EQ(::FileExportSelected(), bar->Item("FileExportSelected"));
    EXPECT_EQ(::FileExportChecked(), bar->Item("FileExportChecked"));
    EXPECT_EQ(::FileExportAll(), bar->Item("FileExportAll"));
    EXPECT_EQ(::FileExport(), bar->Item("FileExport"));
    EXPECT_EQ(::FileOpen(), bar->Item("FileOpen"));
    // The test application refers to the same bar instance.
    EXPECT_EQ(TestApp()->MenuBar(), bar);

    // A window's accessors reach the shared items too; the list covers all 22 items and checks
    // each by object name.
    FakeWindow w;
    const std::pair<QAction*, const char*> pairs[] = {
        {w.EditMenu(), "EditMenu"},
        {w.AboutBrisquel(), "AboutBrisquel"},
        {w.UntitledSeparator0(), "UntitledSeparator0"},
        {w.EditSelectAll(), "EditSelectAll"},
        {w.UntitledMenu0(), "UntitledMenu0"},
        {w.EditClear(), "EditClear"},
        {w.EditPaste(), "EditPaste"},
        {w.EditCopy(), "EditCopy"},
        {w.EditCut(), "EditCut"},
        {w.UntitledMenu1(), "UntitledMenu1"},
        {w.EditUndo(), "EditUndo"},
        {w.FileMenu(), "FileMenu"},
        {w.FileQuit(), "FileQuit"},
        {w.UntitledSeparator(), "UntitledSeparator"},
        {w.FileExportSelectedasm4a(), "FileExportSelectedasm4a"},
        {w.FileExportSelected(), "FileExportSelected"},
        {w.FileExportChecked(), "FileExportChecked"},
        {w.FileExportAll(), "FileExportAll"},
        {w.FileExport(), "FileExport"},
        {w.UntitledSeparator1(), "UntitledSeparator1"},
        {w.FileClose(), "FileClose"},
        {w.FileOpen(), "FileOpen"},
    };
    for (const auto& [item, name] : pairs) {
        SCOPED_TRACE(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->objectName(), QString::fromLatin1(name));
    }
}

// Two windows get bars showing the same two menu actions, and a change made through one window is
// seen through the other, so each window uses the shared items rather than its own.
TEST(MenuBar1Test, EveryWindowBarShowsTheSameItems) {
    TestApp();
    FakeWindow a;
    FakeWindow b;
    const QList<QAction*> ta = a.menuBar()->actions();
    const QList<QAction*> tb = b.menuBar()->actions();
    ASSERT_EQ(ta.size(), 2);
    // QList equality compares the action pointers, so both bars hold the same objects in the same
    // order.
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(ta[0]->text(), "File");
    EXPECT_EQ(ta[1]->text(), "Edit");
    // Disabling through one window shows in the other.
    a.FileExport()->setEnabled(false);
    EXPECT_FALSE(b.FileExport()->isEnabled());
}

}  // namespace
