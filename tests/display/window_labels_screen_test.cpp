// The main window as the X server shows it with the bar dragged far left
// while the sound and movie pane is up: the preview side's dark background
// covers the list side's fixed controls; none of them paints over it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "DisplayTestApp.h"
#include "mainwindow/Window1.h"
#include "preview/PicCC.h"
#include "ui/BackdropCanvas.h"
#include "ui/MoviePlayer.h"
#include "ui/WindowSplitter.h"

namespace {

TEST(MainWindowOnScreen, DarkPreviewBackgroundCoversTheFixedControls) {
    REQUIRE_DISPLAY();
    Window1 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.AppNameST()->setText("A Rather Long Application Name");
    w.AppInfoST()->setText("Category: Games\nReleased: 2010/03/31\nSeller: Someone\n(c) Someone\nVersion:  1.2\n$0.99");
    ASSERT_TRUE(ShowAt(w, QRect(300, 200, Window1::kContentWidth, Window1::kContentHeight + 30)));
    // The sound pane: the picture view hidden, a small player low in the preview area.
    w.pngcc()->hide();
    w.itmMP()->show();
    w.wsp()->MoveTo(40);
    w.itmMP()->setGeometry(600, 470, 160, 40);

    const QRect preview = w.pngcc()->geometry();
    ASSERT_LT(preview.left(), 60);
    const std::pair<const char*, QWidget*> controls[] = {
        {"AppNameST", w.AppNameST()}, {"AppInfoST", w.AppInfoST()}, {"artwrk", w.artwrk()},
        {"viewBB(0)", w.viewBB(0)},   {"viewBB(1)", w.viewBB(1)},   {"viewBB(2)", w.viewBB(2)},
        {"BackTypeBB", w.BackTypeBB()},
    };
    const QRgb dark = qRgb(0x44, 0x44, 0x44);
    // Pixels over the control, within the preview area, that are not the dark background.
    auto notDark = [&](const QImage& shot, QWidget* c) {
        const QRect r = c->geometry() & preview;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += shot.pixel(x, y) != dark;
        return n;
    };
    QImage shot;
    WaitFor([&] {
        shot = ScreenShot(*w.Content());
        for (const auto& [name, c] : controls)
            if (notDark(shot, c) > 0) return false;
        return true;
    }, 3000);
    for (const auto& [name, c] : controls) {
        ASSERT_FALSE((c->geometry() & preview).isEmpty()) << name;
        EXPECT_EQ(notDark(shot, c), 0) << name;
    }

    // Moved back, the bar uncovers them again and they are drawn whole.
    w.wsp()->MoveTo(382);
    EXPECT_TRUE(WaitFor([&] {
        shot = ScreenShot(*w.Content());
        return shot.pixel(w.AppNameST()->geometry().center()) != dark &&
               shot.pixel(w.viewBB(0)->geometry().center()) != dark;
    }, 3000));
    w.close();
}

}  // namespace
