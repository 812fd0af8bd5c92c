// The export sheet as the X server shows it while an export runs: attached to
// its window, drawn before the first file is written, with its heading, the
// name of the file last written and a bar that has moved; and the window
// around it drawn anew where a dismissed dialog lay.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>
#include <map>

#include "DisplayTestApp.h"
#include "EntryFixtures.h"
#include "entrylist/MyIPAListBox.h"
#include "export/Window2.h"
#include "platform/PrivateTemp.h"

namespace {

bool IsInk(QRgb c) { return qGray(c) < 96; }
bool IsBarFill(QRgb c) { return qBlue(c) > qRed(c) + 60; }  // the style's highlight

// The rightmost column within r that holds a pixel for which test is true,
// relative to r's left; -1 when there is none.
int RightmostOf(const QImage& shot, const QRect& r, bool (*test)(QRgb)) {
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (test(shot.pixel(x, y))) return x - r.left();
    return -1;
}

int Count(const QImage& shot, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += shot.pixel(x, y) == colour;
    return n;
}

QWidget* Filled(QWidget* w, QColor colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

struct Expected {
    int value;          // the bar's value when the grab is taken (before that row)
    QString name;       // what the name label must show then
    int filledPercent;  // how much of the bar must be filled then
};

struct Grab {
    QImage sheet;
    QImage window;
    bool attached = false;
};

TEST(ExportSheetOnScreen, ShowsItsProgressWhileItExports) {
    REQUIRE_DISPLAY();
    const QRgb green = qRgb(0x20, 0xA0, 0x40), magenta = qRgb(0xF0, 0x20, 0xF0);
    QWidget window;
    Filled(&window, green);
    MyIPAListBox lb(&window);
    lb.hide();
    ASSERT_TRUE(ShowAt(window, QRect(620, 480, 600, 420)));

    ASSERT_TRUE(lb.CreatePackageFolders("ScreenSheetipa"));
    lb.DeleteConvertFiles(false);
    const FolderItemPtr out = PrivateTemp::MakeUniqueFolder("sheet-screen");
    ASSERT_TRUE(out);
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    const QStringList names = {"a.jpg", "Default@2x~iphone.jpg", "b.jpg", "Icon.jpg", "launch-background-tall.jpg",
                               "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"};
    for (const QString& name : names) lb.AddEntryRow(name, "jpg", "0", "0", "", "Payload/A.app/" + name, jpg);

    // The folder dialog, dismissed just before the export starts.
    QWidget dialog;
    Filled(&dialog, magenta);
    ASSERT_TRUE(ShowAt(dialog, QRect(660, 640, 300, 200)));
    ASSERT_TRUE(WaitFor([&] { return Count(ScreenShot(dialog), dialog.rect(), magenta) > 0; }));
    dialog.hide();

    // Grabbed as a row begins: the sheet shows the row before it.
    const Expected expected[] = {{1, "Export...", 0}, {3, names[1], 20}, {6, names[4], 50}, {10, names[8], 90}};
    std::map<int, Grab> grabs;
    QPointer<Window2> sheet = Window2::Instance();
    QObject::connect(sheet->ExportPB(), &QProgressBar::valueChanged, [&](int v) {
        Grab& g = grabs[v];
        g.sheet = ScreenShot(*sheet);
        g.window = ScreenShot(window);
        const QRect frame = sheet->frameGeometry();
        g.attached = sheet->windowHandle()->transientParent() == window.windowHandle() &&
                     frame.top() == window.geometry().top() &&
                     qAbs(frame.center().x() - window.geometry().center().x()) <= 1;
    });
    EXPECT_TRUE(sheet->ExportAll(&lb, &window, out, 0).IsEmpty());
    EXPECT_EQ(out->Count(), names.size());

    const QRect heading(10, 14, 300, 20), name(10, 40, 300, 20), bar(10, 60, 300, 20);
    const int headingWidth = QFontMetrics(sheet->exST()->font()).horizontalAdvance("Exporting...");
    const QFontMetrics nameMetrics(sheet->nameST()->font());
    for (const Expected& e : expected) {
        SCOPED_TRACE("grabbed at bar value " + std::to_string(e.value));
        const Grab& g = grabs[e.value];
        ASSERT_FALSE(g.sheet.isNull());
        EXPECT_TRUE(g.attached);
        // Text ends where its width says: the right text is drawn.
        EXPECT_NEAR(RightmostOf(g.sheet, heading, IsInk), headingWidth - 1, 3);
        EXPECT_NEAR(RightmostOf(g.sheet, name, IsInk), nameMetrics.horizontalAdvance(e.name) - 1, 3)
            << e.name.toStdString();
        const int filled = RightmostOf(g.sheet, bar.adjusted(0, 8, 0, -8), IsBarFill) + 1;
        EXPECT_NEAR(filled, bar.width() * e.filledPercent / 100, 6);
        // The window is drawn anew where the dialog lay.
        const QRect underDialog(50, 160, 300, 200);
        EXPECT_EQ(Count(g.window, underDialog, magenta), 0);
        EXPECT_GT(Count(g.window, underDialog, green), underDialog.width() * underDialog.height() / 2);
    }
    lb.DeleteConvertFiles(true);
    out->DeleteTree();
}

}  // namespace
