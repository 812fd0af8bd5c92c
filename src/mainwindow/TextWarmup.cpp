/*
 * Builds the list of fonts and texts the main window draws first and draws them one by one into an
 * off-screen image. Font loading and glyph rendering are then done before the window needs them.
 * Drawing stops as soon as the caller stops waiting.
 */
#include "mainwindow/TextWarmup.h"

#include "app/Localize.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// As the window sets its controls' fonts: the class's font at a size in
// pixels (the layout's points are 72 to the inch).
QFont ControlFont(const char* widgetClass, int points, bool bold = false) {
    QFont f = QApplication::font(widgetClass);
    // Sets the pixel size to the layout's point count, as Window1's SetFont does, so these fonts
    // match the window's.
    f.setPixelSize(points);
    f.setBold(bold);
    return f;
}

}  // namespace

std::vector<TextWarmup::Sample> TextWarmup::Samples() {
    const QFont menu = QApplication::font("QMenuBar");
    const QFont list = ControlFont("QAbstractItemView", 11);
    const QFont button = ControlFont("QPushButton", 11);
    const QFont smallButton = ControlFont("QPushButton", 10);
    const QFont label = ControlFont("QLabel", 11);
    const QFont info = ControlFont("QLabel", 10, true);
    const QFont name = ControlFont("QLabel", 13, true);
    // The alphabets are split into halves of 13 letters, each its own sample, so Run can stop
    // between halves.
    const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString digits = QStringLiteral("0123456789.,-_()/ ");
    return {
        {menu, Localize::kFile() + Localize::kEdit()},
        {list, Localize::kFileName() + Localize::kExt() + Localize::kUnzipSize() + Localize::kZipSize()},
        {button, Localize::kPreview() + Localize::kImage() + Localize::kMask()},
        {smallButton, Localize::kChecker()},
        {label, {}},
        {info, {}},
        {name, {}},
        {list, lower.left(13)},
        {list, lower.mid(13)},
        {list, digits},
        {list, upper.left(13)},
        {list, upper.mid(13)},
        {label, digits + lower},
        {info, digits + lower},
        {name, lower + upper},
    };
}

void TextWarmup::Run(const std::function<bool()>& stillWaiting) {
    if (!stillWaiting || !stillWaiting()) return;
    // The format of a window's backing store: glyphs are kept per format.
    QImage scratch(512, 32, QImage::Format_RGB32);
    // A failed allocation leaves a null image, which cannot be painted on, so nothing is warmed.
    if (scratch.isNull()) return;
    QPainter painter(&scratch);
    bool first = true;
    for (const Sample& sample : Samples()) {
        // The first sample skips the check because stillWaiting() was just asked on entry.
        if (!first && !stillWaiting()) return;
        first = false;
        painter.setFont(sample.font);
        if (sample.text.isEmpty()) painter.fontMetrics().ascent();  // loads the font's engine
        else painter.drawText(QPointF(2, 24), sample.text);
    }
}
