// The program's one menu bar: the File and Edit menus with every item's name,
// text, shortcut, kind and auto-enable flag. A Qt menu bar is a widget of one
// window, so the single MenuBar1 holds the item tree (two shared QMenus and
// their QActions) and each main window shows it through a QMenuBar of its own
// (NewMenuBarWidget); all of them show and change the same items.
// Commands go through MenuDispatch by the item's name (objectName); enabling
// runs before a menu shows and before one of the shortcuts acts.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    enum class Kind { Menu, Plain, Separator, ApplicationMenu, Quit };

    // The single menu bar, made on first use (needs the QApplication).
    static MenuBar1* Instance();
    // Drops the single menu bar (at program end).
    static void Release();

    ~MenuBar1() override;

    // The item named name anywhere in the tree (a menu's item is its
    // menuAction()); nullptr for an unknown name.
    QAction* Item(const QString& name) const;
    // Every item, menus and separators included, in menu order.
    QList<QAction*> Items() const;
    QList<QMenu*> Menus() const;
    QMenu* Menu(const QString& name) const;

    static Kind KindOf(const QAction* item);
    static bool AutoEnable(const QAction* item);
    // The shortcut as written in the table ("Cmd+O"); empty for none.
    static QString ShortcutText(const QAction* item);

    // A menu bar widget for a window, showing the shared menus.
    QMenuBar* NewMenuBarWidget(QWidget* parent = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBar1();
    void Constructor();
    void Untitled0();  // File
    void Untitled1();  // Edit
    QMenu* AddMenu(const QString& name, const QString& text);
    QAction* AddItem(QMenu* menu, const QString& name, Kind kind, const QString& text, const QString& shortcut);

    QList<QMenu*> mMenus;
    QList<QAction*> mItems;
};
