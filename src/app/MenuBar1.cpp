/*
 * Builds the shared File and Edit item tree once, when the single instance is first made. Each
 * QAction's kind, auto-enable flag and table shortcut are stored as dynamic properties, which
 * KindOf, AutoEnable and ShortcutText read back for MenuDispatch. Triggering an item calls
 * MenuDispatch::Dispatch with the item's objectName, except Quit, which closes windows and quits
 * directly. Each menu's aboutToShow and a ShortcutOverride filter on the application both refresh
 * enabled states before an item can act. Texts are looked up only while the tree is built, so
 * translations must be installed before the first Instance call.
 */
#include "app/MenuBar1.h"

#include "app/Localize.h"
#include "app/MenuDispatch.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace {

// Dynamic property names set on every QAction by Describe and read back by KindOf, AutoEnable and
// ShortcutText.
constexpr const char kKindProperty[] = "brisquelMenuKind";
constexpr const char kAutoEnableProperty[] = "brisquelAutoEnable";
constexpr const char kShortcutProperty[] = "brisquelShortcut";

// A function-local static shared by Instance and Release; Release sets it back to nullptr, so a
// later Instance builds a fresh bar.
MenuBar1*& Single() {
    static MenuBar1* bar = nullptr;
    return bar;
}

// The kind is stored as an int and cast back in KindOf. Auto-enable is set true for every item,
// and nothing in this file clears it.
void Describe(QAction* item, const QString& name, MenuBar1::Kind kind, const QString& shortcut) {
    item->setObjectName(name);
    item->setProperty(kKindProperty, int(kind));
    item->setProperty(kAutoEnableProperty, true);
    item->setProperty(kShortcutProperty, shortcut);
}

}  // namespace

MenuBar1* MenuBar1::Instance() {
    if (!Single()) Single() = new MenuBar1();
    return Single();
}

void MenuBar1::Release() {
    delete Single();
    Single() = nullptr;
}

// Without a QCoreApplication no filter is installed, so shortcuts would then act without the
// enabling pass.
MenuBar1::MenuBar1() {
    Constructor();
    // Enabling before a shortcut is looked up: the shortcut map sees a
    // disabled item as absent.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

// mItems owns nothing: every action in it belongs to one of the menus deleted here, so its
// pointers must not be used after this.
MenuBar1::~MenuBar1() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    qDeleteAll(mMenus);  // the menus own their actions
}

// This order fixes the order of mMenus (File, Edit) and of mItems, which follows menu order.
void MenuBar1::Constructor() {
    Untitled0();
    Untitled1();
}

// Every item, separators included, gets a distinct name, because Item finds items by name alone. A
// separator's text "-" is ignored by AddItem.
void MenuBar1::Untitled0() {
    QMenu* m = AddMenu(QStringLiteral("FileMenu"), Localize::kFile());
    AddItem(m, QStringLiteral("FileOpen"), Kind::Plain, Localize::kOpenT(), QStringLiteral("Cmd+O"));
    AddItem(m, QStringLiteral("FileClose"), Kind::Plain, Localize::kClose(), QStringLiteral("Cmd+W"));
    AddItem(m, QStringLiteral("UntitledSeparator1"), Kind::Separator, QStringLiteral("-"), {});
    AddItem(m, QStringLiteral("FileExport"), Kind::Plain, Localize::kExportOne(), {});
    AddItem(m, QStringLiteral("FileExportAll"), Kind::Plain, Localize::kExportAll(), {});
    AddItem(m, QStringLiteral("FileExportChecked"), Kind::Plain, Localize::kExportChecked(), {});
    AddItem(m, QStringLiteral("FileExportSelected"), Kind::Plain, Localize::kExportSelected(), {});
    AddItem(m, QStringLiteral("FileExportSelectedasm4a"), Kind::Plain, Localize::kExportSelectedasm4a(), {});
    AddItem(m, QStringLiteral("UntitledSeparator"), Kind::Separator, QStringLiteral("-"), {});
    // A fixed text in every language.
    AddItem(m, QStringLiteral("FileQuit"), Kind::Quit, QStringLiteral("Quit"), QStringLiteral("Cmd+Q"));
}

void MenuBar1::Untitled1() {
    QMenu* m = AddMenu(QStringLiteral("EditMenu"), Localize::kEdit());
    AddItem(m, QStringLiteral("EditUndo"), Kind::Plain, Localize::kUndo(), QStringLiteral("Cmd+Z"));
    AddItem(m, QStringLiteral("UntitledMenu1"), Kind::Separator, QStringLiteral("-"), {});
    AddItem(m, QStringLiteral("EditCut"), Kind::Plain, Localize::kCut(), QStringLiteral("Cmd+X"));
    AddItem(m, QStringLiteral("EditCopy"), Kind::Plain, Localize::kCopy(), QStringLiteral("Cmd+C"));
    AddItem(m, QStringLiteral("EditPaste"), Kind::Plain, Localize::kPaste(), QStringLiteral("Cmd+V"));
    AddItem(m, QStringLiteral("EditClear"), Kind::Plain, Localize::kClear(), {});
    AddItem(m, QStringLiteral("UntitledMenu0"), Kind::Separator, QStringLiteral("-"), {});
    AddItem(m, QStringLiteral("EditSelectAll"), Kind::Plain, Localize::kSelectAll(), QStringLiteral("Cmd+A"));
    AddItem(m, QStringLiteral("UntitledSeparator0"), Kind::Separator, QStringLiteral("-"), {});
    AddItem(m, QStringLiteral("AboutBrisquel"), Kind::ApplicationMenu, Localize::kAboutBrisquel(), {});
}

// The menu has no parent: mMenus owns it, and the destructor deletes it. Its menuAction goes into
// mItems so that Item("FileMenu") finds it and the enabling pass covers it.
QMenu* MenuBar1::AddMenu(const QString& name, const QString& text) {
    auto* menu = new QMenu(text);
    menu->setObjectName(name);
    Describe(menu->menuAction(), name, Kind::Menu, {});
    menu->menuAction()->setEnabled(true);
    connect(menu, &QMenu::aboutToShow, this, [] { MenuDispatch::UpdateEnabledStates(); });
    mMenus.append(menu);
    mItems.append(menu->menuAction());
    return menu;
}

// A separator takes neither text, shortcut nor connection. For other items "Cmd+O" becomes
// "Ctrl+O" in portable text, which Qt maps to the Command key on macOS.
QAction* MenuBar1::AddItem(QMenu* menu, const QString& name, Kind kind, const QString& text,
                           const QString& shortcut) {
    QAction* item = nullptr;
    if (kind == Kind::Separator) {
        item = menu->addSeparator();
    } else {
        item = menu->addAction(text);
        if (!shortcut.isEmpty()) {
            QString keys = shortcut;
            keys.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
            item->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
            // Every item acts for the frontmost window, wherever its menu bar is.
            item->setShortcutContext(Qt::ApplicationShortcut);
        }
        // Only these two move into the application menu where a platform has one.
        item->setMenuRole(kind == Kind::Quit              ? QAction::QuitRole
                          : kind == Kind::ApplicationMenu ? QAction::AboutRole
                                                          : QAction::NoRole);
        // Quit bypasses MenuDispatch, so it works with no handler registered. Closing the windows
        // first lets each one close before the event loop ends.
        if (kind == Kind::Quit) {
            connect(item, &QAction::triggered, this, [] {
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            });
        } else {
            // name is captured by value; the frontmost window is found only when the item is
            // triggered.
            connect(item, &QAction::triggered, this, [name] { MenuDispatch::Dispatch(name); });
        }
    }
    // Describe runs after creation, so ShortcutText returns the table form ("Cmd+O"), not the
    // "Ctrl+" form.
    Describe(item, name, kind, shortcut);
    mItems.append(item);
    return item;
}

// A linear search by objectName that returns the first match; names in the table are distinct.
QAction* MenuBar1::Item(const QString& name) const {
    for (QAction* a : mItems) {
        if (a->objectName() == name) return a;
    }
    return nullptr;
}

QList<QAction*> MenuBar1::Items() const {
    return mItems;
}

QList<QMenu*> MenuBar1::Menus() const {
    return mMenus;
}

QMenu* MenuBar1::Menu(const QString& name) const {
    for (QMenu* m : mMenus) {
        if (m->objectName() == name) return m;
    }
    return nullptr;
}

// A null item gives Plain. An action without the property gives toInt() 0, which is Kind::Menu.
MenuBar1::Kind MenuBar1::KindOf(const QAction* item) {
    return item ? Kind(item->property(kKindProperty).toInt()) : Kind::Plain;
}

// False for null and for an action that never went through Describe.
bool MenuBar1::AutoEnable(const QAction* item) {
    return item && item->property(kAutoEnableProperty).toBool();
}

QString MenuBar1::ShortcutText(const QAction* item) {
    return item ? item->property(kShortcutProperty).toString() : QString();
}

// Each call makes a new bar that shows the same QMenu objects, so changes to an item appear in
// every window. The bar takes the parent given here.
QMenuBar* MenuBar1::NewMenuBarWidget(QWidget* parent) const {
    auto* bar = new QMenuBar(parent);
    for (QMenu* m : mMenus) bar->addMenu(m);
    return bar;
}

// ShortcutOverride arrives before Qt matches the key against shortcuts. Enabling at that point
// means an item disabled until now can still fire, e.g. pressing Ctrl+O matches FileOpen's
// sequence. The event is always passed on.
bool MenuBar1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : mItems) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                MenuDispatch::UpdateEnabledStates();
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
