/*
 * Checks how MenuDispatch routes menu commands and sets item enabled states. The target is the
 * active window when it is one of the app's windows, or that window when a dialog of it is active;
 * a command is offered to the window's list, then the window, then the application, and stops at
 * the first handler that returns true. Enabled states are computed on demand, before a menu shows
 * and before a shortcut acts, and an exception from a handler or an enabling event reaches the
 * ExceptionTrap reporter once without escaping. Edit items with no handler act on the focused text
 * field.
 */
#include "TestApp.h"

#include "app/ExceptionTrap.h"
#include "app/MenuBar1.h"
#include "app/MenuDispatch.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

// Qt's own entry for a key press from the window system (what QTest uses):
// it goes through the shortcut map as a real key press does.
bool qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                       bool autorep, ushort count);

namespace {

// Names of the items enabled now, in a set so comparisons ignore order.
std::set<QString> EnabledItems() {
    std::set<QString> on;
    for (QAction* a : MenuBar1::Instance()->Items()) {
        if (a->isEnabled()) on.insert(a->objectName());
    }
    return on;
}

// Items expected enabled with no window of the app in front: both menu titles, all five
// separators, Quit, Open and About.
const std::set<QString> kAlwaysOn = {"FileMenu",        "EditMenu",      "UntitledSeparator1", "UntitledSeparator",
                                     "UntitledMenu1",   "UntitledMenu0", "UntitledSeparator0", "FileQuit",
                                     "FileOpen",        "AboutBrisquel"};

class MenuDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // Collects each report as "where: message" so tests can count the reports and look for the
        // exception's text.
        ExceptionTrap::SetReporter([this](const QString& where, const QString& message) {
            reports.append(where + ": " + message);
        });
    }
    void TearDown() override {
        ExceptionTrap::SetReporter(nullptr);
        // Passing nullptr removes a handler; this drops the application-level handlers a test may
        // add, so none fires in a later test.
        TestApp()->AddMenuHandler("EditUndo", nullptr);
        TestApp()->AddMenuHandler("FileExportAll", nullptr);
    }
    QStringList reports;
};

TEST_F(MenuDispatchTest, WithoutWindowOnlyOpenAboutAndQuitAreEnabled) {
    ASSERT_EQ(MenuDispatch::Frontmost(), nullptr);
    // Start from everything enabled, so each disabled item was disabled by the pass.
    for (QAction* a : MenuBar1::Instance()->Items()) a->setEnabled(true);
    MenuDispatch::UpdateEnabledStates();
    EXPECT_EQ(EnabledItems(), kAlwaysOn);
}

TEST_F(MenuDispatchTest, ActiveWindowAddsItsOwnAndItsListsItems) {
    FakeWindow w;
    w.ShowActive();
    // Both must hold for the checks below to mean anything: Qt sees the window as active and
    // MenuDispatch takes it as the target.
    ASSERT_EQ(QApplication::activeWindow(), &w);
    ASSERT_EQ(MenuDispatch::Frontmost(), &w);

    MenuDispatch::UpdateEnabledStates();
    std::set<QString> want = kAlwaysOn;
    // Handlers without a rule of their own: enabled by auto-enable.
    want.insert({"FileClose", "FileExportAll", "FileExportSelected", "FileExportSelectedasm4a", "EditCopy"});
    EXPECT_EQ(EnabledItems(), want);

    // The list's rules: a current row enables Export One; two checked rows, not one.
    w.list->hasCurrentRow = true;
    w.list->checkedRows = 1;
    MenuDispatch::UpdateEnabledStates();
    EXPECT_TRUE(w.FileExport()->isEnabled());
    EXPECT_FALSE(w.FileExportChecked()->isEnabled());
    w.list->checkedRows = 2;
    MenuDispatch::UpdateEnabledStates();
    EXPECT_TRUE(w.FileExportChecked()->isEnabled());
}

// A window not of the app in front leaves no target: only the always-on items stay enabled, and
// dispatching a window command finds no handler, so Dispatch returns false and the window behind
// is not closed.
TEST_F(MenuDispatchTest, AnotherWindowInFrontLeavesTheApplicationLevelOnly) {
    FakeWindow w;
    w.ShowActive();
    QWidget other;
    other.show();
    other.activateWindow();
    // Settle is called so the activation has taken effect before the active window is read.
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_EQ(MenuDispatch::Frontmost(), nullptr);
    MenuDispatch::UpdateEnabledStates();
    EXPECT_EQ(EnabledItems(), kAlwaysOn);
    EXPECT_FALSE(MenuDispatch::Dispatch("FileClose"));
    EXPECT_EQ(w.closeCalls, 0);
}

// The window's dialog is the active window, yet Frontmost still reports the window, so its
// commands keep working while the dialog is up.
TEST_F(MenuDispatchTest, ADialogOfTheWindowCountsAsTheWindow) {
    FakeWindow w;
    w.ShowActive();
    QWidget sheet(&w, Qt::Dialog);
    sheet.show();
    sheet.activateWindow();
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), &sheet);
    EXPECT_EQ(MenuDispatch::Frontmost(), &w);
}

TEST_F(MenuDispatchTest, HandlersAreConsultedListWindowApplication) {
    FakeWindow w;
    w.ShowActive();
    QStringList calls;
    // One name at all three levels.
    w.list->AddMenuHandler("EditUndo", [&] { calls << "list"; return true; });
    w.AddMenuHandler("EditUndo", [&] { calls << "window"; return true; });
    TestApp()->AddMenuHandler("EditUndo", [&] { calls << "app"; return true; });
    // With a handler at each level only the list's runs, and Dispatch returns true.
    EXPECT_TRUE(MenuDispatch::Dispatch("EditUndo"));
    EXPECT_EQ(calls, QStringList{"list"});

    // A handler that declines passes the command on.
    calls.clear();
    // Registering again under the same name replaces the list's handler.
    w.list->AddMenuHandler("EditUndo", [&] { calls << "list"; return false; });
    EXPECT_TRUE(MenuDispatch::Dispatch("EditUndo"));
    EXPECT_EQ(calls, (QStringList{"list", "window"}));

    calls.clear();
    // With both lower handlers removed the command falls through to the application level.
    w.list->AddMenuHandler("EditUndo", nullptr);
    w.AddMenuHandler("EditUndo", nullptr);
    EXPECT_TRUE(MenuDispatch::Dispatch("EditUndo"));
    EXPECT_EQ(calls, QStringList{"app"});

    // Window level by name, through the item itself.
    w.FileClose()->setEnabled(true);
    w.FileClose()->trigger();
    EXPECT_EQ(w.closeCalls, 1);
    // A name with no handler at any level makes Dispatch return false.
    EXPECT_FALSE(MenuDispatch::Dispatch("NoSuchItem"));
}

TEST_F(MenuDispatchTest, MenusEnableBeforeTheyShow) {
    FakeWindow w;
    w.ShowActive();
    w.FileClose()->setEnabled(false);
    QMenu* file = MenuBar1::Instance()->Menu("FileMenu");
    // Emitting aboutToShow acts as opening the menu: it recomputes enabled states, which enables
    // Close again for the active window.
    emit file->aboutToShow();
    EXPECT_TRUE(w.FileClose()->isEnabled());
}

TEST_F(MenuDispatchTest, ShortcutEnablesBeforeItActs) {
    FakeWindow w;
    w.ShowActive();
    ASSERT_NE(w.windowHandle(), nullptr);
    // Stale state from before the window came up: Close disabled.
    w.FileClose()->setEnabled(false);
    // A press and release of Ctrl+W through the shortcut map must close the window although Close
    // was disabled, so states are recomputed before the shortcut acts.
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QString(), false, 1);
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyRelease, Qt::Key_W, Qt::ControlModifier, QString(), false, 1);
    EXPECT_EQ(w.closeCalls, 1);

    // A shortcut whose item the list's rule disables does nothing.
    QStringList calls;
    // One checked row makes the list's rule disable Export Checked.
    w.list->AddMenuHandler("FileExportChecked", [&] { calls << "checked"; return true; });
    w.list->checkedRows = 1;
    MenuDispatch::UpdateEnabledStates();
    EXPECT_TRUE(MenuDispatch::Dispatch("FileExportChecked"));  // direct dispatch ignores the state
    calls.clear();
    w.FileExportChecked()->trigger();  // a disabled action does not trigger
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MenuDispatchTest, ExceptionInAHandlerIsReportedOnceAndSwallowed) {
    FakeWindow w;
    w.ShowActive();
    // The handler throws; trigger returns normally and the reporter gets exactly one report
    // holding the exception's message.
    w.list->AddMenuHandler("FileExportAll", [] () -> bool { throw std::runtime_error("disk on fire"); });
    w.FileExportAll()->setEnabled(true);
    w.FileExportAll()->trigger();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("disk on fire"));

    // Also from an enabling event.
    class Throwing : public MenuHandlerOwner {
        // Throws a value that is not a std::exception from the application's enabling event; it is
        // still reported once.
        void Event_EnableMenuItems() override { throw 42; }
    };
    reports.clear();
    w.list->checkedRows = 0;
    Throwing thrower;
    // Stands in as application owner for a single pass, then the test application is put back so
    // later tests are unaffected.
    MenuDispatch::SetApplicationOwner(&thrower);
    MenuDispatch::UpdateEnabledStates();
    MenuDispatch::SetApplicationOwner(TestApp());
    EXPECT_EQ(reports.size(), 1);
    // The other levels still ran.
    EXPECT_TRUE(w.FileClose()->isEnabled());
}

TEST_F(MenuDispatchTest, EditItemsWithoutHandlerGoToTheFocusedTextField) {
    FakeWindow w;
    // The field is a child of the list, so it belongs to the active window and can take focus
    // there.
    auto* edit = new QLineEdit("some text", w.list);
    w.ShowActive();
    edit->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    MenuDispatch::UpdateEnabledStates();
    EXPECT_TRUE(w.EditSelectAll()->isEnabled());
    EXPECT_TRUE(w.EditPaste()->isEnabled());
    // Select All and Paste go to the focused field, while Clear stays disabled for it.
    EXPECT_FALSE(w.EditClear()->isEnabled());
    EXPECT_TRUE(MenuDispatch::Dispatch("EditSelectAll"));
    EXPECT_EQ(edit->selectedText(), "some text");

    edit->setReadOnly(true);
    MenuDispatch::UpdateEnabledStates();
    EXPECT_TRUE(w.EditSelectAll()->isEnabled());
    EXPECT_FALSE(w.EditPaste()->isEnabled());
    EXPECT_FALSE(w.EditCut()->isEnabled());
    // A read-only field disables Paste and Cut; dispatching Cut then returns false and the text is
    // left as it was.
    EXPECT_FALSE(MenuDispatch::Dispatch("EditCut"));
    EXPECT_EQ(edit->text(), "some text");
}

TEST_F(MenuDispatchTest, WindowsRegisterWhileTheyLive) {
    // Sizes are compared with the count taken here, so windows registered by others do not matter.
    const size_t before = MenuDispatch::Windows().size();
    {
        FakeWindow w;
        EXPECT_EQ(MenuDispatch::Windows().size(), before + 1);
        // A window registers when constructed and counts as visible only once shown; leaving the
        // block destroys it and unregisters it.
        EXPECT_EQ(MenuDispatch::VisibleWindowCount(), 0);
        w.show();
        EXPECT_EQ(MenuDispatch::VisibleWindowCount(), 1);
    }
    EXPECT_EQ(MenuDispatch::Windows().size(), before);
}

}  // namespace
