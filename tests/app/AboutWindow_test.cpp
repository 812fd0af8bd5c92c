/*
 * Checks the about window: it has a fixed, modal size, the version label shows the application
 * version, and a two-line notice and a 128-pixel icon canvas sit in fixed places. Its 11-pixel
 * fonts must fit their labels. A press on the window or on any of its parts closes it, and the
 * about command shows it modally until a press. Each test takes the window from
 * AboutWindow::Instance and deletes it at the end, so the next test gets a new one.
 */
#include "TestApp.h"

#include "ui/BackdropCanvas.h"
#include "app/AboutWindow.h"
#include "package/AppPictures.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// sendEvent delivers the press synchronously, so its effect, such as the window closing, can be
// checked as soon as the call returns.
void Press(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(AboutWindowTest, ContentsAndGeometry) {
    TestApp();
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("9.8.7");
    AboutWindow* about = AboutWindow::Instance();
    // The version is put back before the label is checked, yet the label still reads 9.8.7, so the
    // label takes the version when the window is created.
    QCoreApplication::setApplicationVersion(saved);

    EXPECT_EQ(about->windowTitle(), "About Brisquel");
    EXPECT_TRUE(about->isModal());
    EXPECT_EQ(about->size(), QSize(300, 199));
    EXPECT_EQ(about->minimumSize(), QSize(300, 199));
    EXPECT_EQ(about->maximumSize(), QSize(300, 199));

    EXPECT_EQ(about->StaticText2()->text(), "9.8.7");
    EXPECT_EQ(about->StaticText2()->geometry(), QRect(0, 147, 300, 20));
    EXPECT_TRUE(about->StaticText2()->font().bold());

    EXPECT_EQ(about->StaticText1()->text(), AboutWindow::NoticeText());
    // Exactly one line break means the notice spans two lines. Both lines must fit the 31 pixels
    // of height, as TextsFitTheirLabels checks.
    EXPECT_EQ(about->StaticText1()->text().count('\n'), 1);
    EXPECT_EQ(about->StaticText1()->geometry(), QRect(0, 168, 300, 31));

    EXPECT_EQ(about->IconCV()->geometry(), QRect(86, 14, 128, 128));
    const PicturePtr icon = icn_Brisquel_128();
    ASSERT_NE(icon, nullptr) << "the program's icon is missing from the resources";
    ASSERT_NE(about->IconCV()->Backdrop(), nullptr);
    EXPECT_EQ(about->IconCV()->Backdrop()->Width(), 128);

    // The open window is the one the accessor gives.
    EXPECT_EQ(AboutWindow::Instance(), about);
    delete about;
}

TEST(AboutWindowTest, TextsFitTheirLabels) {
    // The labels' sizes are in points of 72 to the inch, that is in pixels:
    // at the desktop's 96 the same point size would be a third larger and cut off.
    TestApp();
    AboutWindow* about = AboutWindow::Instance();
    for (QLabel* label : {about->StaticText1(), about->StaticText2()}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->font().pixelSize(), 11);
        const QFontMetrics fm(label->font());
        const QStringList lines = label->text().split(u'\n');
        // Every line takes one line spacing, so the label's height must hold the line spacing
        // times the number of lines, and each line's advance must fit within the width.
        EXPECT_LE(fm.lineSpacing() * lines.size(), label->height());
        for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), label->width()) << line.toStdString();
    }
    delete about;
}

TEST(AboutWindowTest, VersionIsTheApplications) {
    TestApp();
    AboutWindow* about = AboutWindow::Instance();
    EXPECT_FALSE(about->StaticText2()->text().isEmpty());
    EXPECT_EQ(about->StaticText2()->text(), QCoreApplication::applicationVersion());
    delete about;
}

TEST(AboutWindowTest, APressAnywhereCloses) {
    TestApp();
    // Presses on the child labels and on the icon canvas must close the window as well, not only
    // presses on the window itself.
    for (const char* where : {"window", "StaticText1", "IconCV", "StaticText2"}) {
        SCOPED_TRACE(where);
        AboutWindow* about = AboutWindow::Instance();
        about->show();
        Settle();
        ASSERT_TRUE(about->isVisible());
        // The name "window" stands for the top-level window itself. Every other name is looked up
        // as a child's object name.
        QWidget* target = QString(where) == "window" ? static_cast<QWidget*>(about)
                                                     : about->findChild<QWidget*>(where);
        ASSERT_NE(target, nullptr);
        Press(target, QPoint(5, 5));
        EXPECT_FALSE(about->isVisible());
        delete about;
    }
}

TEST(AboutWindowTest, AboutCommandShowsModallyUntilAClick) {
    App* app = TestApp();
    bool sawIt = false;
    // The about command blocks in its own modal loop, so the check is queued on the event loop. It
    // runs while the window is up, and its press ends that loop so the command can return.
    QTimer::singleShot(0, [&] {
        AboutWindow* about = AboutWindow::Instance();
        sawIt = about->isVisible() && QApplication::activeModalWidget() == about;
        Press(about, QPoint(150, 100));
    });
    EXPECT_TRUE(app->_AboutBrisquel_Action());
    EXPECT_TRUE(sawIt);
    // Closed and gone: the next command makes a new one.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
