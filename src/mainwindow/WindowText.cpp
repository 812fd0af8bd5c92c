/*
 * Small text helpers for the main window: numbers padded to ten places with blanks, the date part
 * of a release date, and package names without blanks and dots.
 */
#include "mainwindow/WindowText.h"

#include <algorithm>

QString FormatSpace(std::uint64_t value) {
    QString s = QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0'));
    // The loop stops before the last character, so 0 gives nine blanks and "0", and a number of
    // more than ten digits keeps all of them.
    for (int i = 0; i + 1 < s.size() && s[i] == u'0'; ++i) s[i] = u' ';
    return s;
}

std::string ShortReleaseDate(std::string date) {
    const auto t = date.find_first_of("Tt");
    if (t != std::string::npos) date[t] = ' ';
    std::replace(date.begin(), date.end(), '-', '/');
    const auto blank = date.find(' ');
    return blank == std::string::npos ? date : date.substr(0, blank);
}

QString ReducedPackageName(const QString& fileName) {
    QString s = fileName;
    s.remove(u' ');
    s.remove(u'.');
    return s;
}
