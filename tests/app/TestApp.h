// The one App of the test binary, started the way the program starts it
// (file types, App with its menu bar, application menu handlers), and a
// main window stand-in that registers with the menus like the real one.
#pragma once

#include "app/App.h"
#include "app/MenuHandlerOwner.h"
#include "app/MenuWindow.h"

#include <QMainWindow>
#include <QWidget>

App* TestApp();
// How often the App asked to quit (the test App never really quits).
int& QuitCount();
// Processes pending events a few times (window activation is queued).
void Settle();

// An entry list stand-in with the list's enabling rules for two items.
class FakeList : public QWidget, public MenuHandlerOwner {
public:
    explicit FakeList(QWidget* parent) : QWidget(parent) {}
    int checkedRows = 0;
    bool hasCurrentRow = false;
    void Event_EnableMenuItems() override;
};

class FakeWindow : public QMainWindow, public MenuWindow {
public:
    FakeWindow();
    FakeList* list;
    int closeCalls = 0;
    MenuHandlerOwner* MenuEntryList() const override { return list; }
    void Event_EnableMenuItems() override;
    // Shows the window and makes it the active window.
    void ShowActive();
};
