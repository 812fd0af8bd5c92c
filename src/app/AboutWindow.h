// The About box: a modal 300 x 199 window with the program's icon, its version
// and a two-line notice. A mouse press anywhere in it closes it.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class BackdropCanvas;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // The About box that is open, else a new one.
    static AboutWindow* Instance();

    QLabel* StaticText1() const { return mStaticText1; }  // the notice
    BackdropCanvas* IconCV() const { return mIconCV; }
    QLabel* StaticText2() const { return mStaticText2; }  // the version

    // The notice's two lines.
    static QString NoticeText();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    AboutWindow();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void IconCV_Open();
    void StaticText2_Open();
    bool Event_MouseDown(int x, int y);

    QLabel* mStaticText1 = nullptr;
    BackdropCanvas* mIconCV = nullptr;
    QLabel* mStaticText2 = nullptr;
};
