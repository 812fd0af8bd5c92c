/*
 * Cuts a UTF-8 text to a byte limit at a character boundary and converts the kept part for the
 * text pane, appending a localized line with the number of bytes left out.
 */
#include "mainwindow/PaneText.h"

#include "platform/LocalizedText.h"

#include <QLocale>

namespace PaneText {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t PrefixLength(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit) return utf8.size();
    // Step back over at most three continuation bytes to the start of the
    // character that the cut would split.
    std::size_t n = limit;
    // For "abc€" (€ is the three bytes at 3, 4 and 5) and limit 5, bytes 5 and 4 are
    // continuations, so n steps back to 3 and only "abc" is kept.
    for (int back = 0; back < 3 && n > 0 && IsContinuation(static_cast<unsigned char>(utf8[n])); ++back) --n;
    return IsContinuation(static_cast<unsigned char>(utf8[n])) ? limit : n;
}

QString ForPane(std::string_view utf8, std::size_t limit) {
    const std::size_t n = PrefixLength(utf8, limit);
    QString text = QString::fromUtf8(utf8.data(), qsizetype(n));
    if (n == utf8.size()) return text;
    text += QLatin1Char('\n');
    text += kRestNotShown().arg(QLocale().toString(qulonglong(utf8.size() - n)));
    return text;
}

QString kRestNotShown() {
    return LocalizedText(QStringLiteral("PaneText.kRestNotShown"),
                         QStringLiteral("[The rest of this text, %1 bytes, is not shown here. Export the entry to see all of it.]"));
}

}  // namespace PaneText
