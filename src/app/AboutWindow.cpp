/*
 * Builds the About box. The constructor fixes its size and flags, creates two bold, centred,
 * opaque labels and the icon canvas, and then fills in the version label. Instance() keeps at most
 * one box through a guarded pointer, which turns null once the window is deleted. A mouse press
 * anywhere on the window closes it.
 */
#include "app/AboutWindow.h"

#include "ui/BackdropCanvas.h"
#include "package/AppPictures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The static lives inside a function so that it exists on first use. Because QPointer clears
// itself when the box is destroyed, the next Instance() call builds a new box.
QPointer<AboutWindow>& Open() {
    static QPointer<AboutWindow> w;
    return w;
}

// Places a label at fixed window coordinates. Multiline labels align to the top so that both
// notice lines start at the label's upper edge; single-line labels are centred vertically.
QLabel* MakeLabel(QWidget* parent, int x, int y, int w, int h, bool multiline) {
    auto* label = new QLabel(parent);
    label->setGeometry(x, y, w, h);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(11);  // 11 points of 72 to the inch, whatever the screen's resolution
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter | (multiline ? Qt::AlignTop : Qt::AlignVCenter));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    label->setAutoFillBackground(true);  // opaque
    return label;
}

}  // namespace

AboutWindow* AboutWindow::Instance() {
    if (!Open()) Open() = new AboutWindow();
    return Open();
}

QString AboutWindow::NoticeText() {
    return QStringLiteral("Copyright \u00A9 2025 the Brisquel developers\n"
                          "A viewer for iOS application packages");
}

AboutWindow::AboutWindow() : QDialog(nullptr) {
    Layout();
    CreateControls();
    IconCV_Open();
    StaticText2_Open();
}

void AboutWindow::Layout() {
    setWindowTitle(QStringLiteral("About Brisquel"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(300, 199);
}

void AboutWindow::CreateControls() {
    _CreateControls0();
}

void AboutWindow::_CreateControls0() {
    mStaticText1 = MakeLabel(this, 0, 168, 300, 31, true);
    mStaticText1->setObjectName(QStringLiteral("StaticText1"));
    mStaticText1->setText(NoticeText());

    mIconCV = new BackdropCanvas(this);
    mIconCV->setObjectName(QStringLiteral("IconCV"));
    mIconCV->setGeometry(86, 14, 128, 128);
    mIconCV->SetBackdrop(icn_Brisquel_128());

    mStaticText2 = MakeLabel(this, 0, 147, 300, 20, false);
    mStaticText2->setObjectName(QStringLiteral("StaticText2"));
}

void AboutWindow::IconCV_Open() {}

void AboutWindow::StaticText2_Open() {
    QString version = QCoreApplication::applicationVersion();
    // A version set on the application object takes precedence; the value fixed at build time is
    // used only when none was set.
    if (version.isEmpty()) version = QStringLiteral(BRISQUEL_VERSION);
    mStaticText2->setText(version);
}

bool AboutWindow::Event_MouseDown(int, int) {
    // Closing the box ends the exec() loop that its caller is blocked in.
    close();
    return false;
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
    // Presses on the labels and the canvas arrive here too: they ignore them.
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    event->accept();
}
