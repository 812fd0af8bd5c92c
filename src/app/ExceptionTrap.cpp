/*
 * Turns exceptions into reports. Run and RunReportingOnce catch everything a function throws and
 * pass it to ReportCurrent. ReportCurrent rethrows the active exception to read its message, then
 * hands it to the installed reporter or to the default one. The default writes a line to stderr
 * and, when a real screen exists, shows one critical box at a time.
 */
#include "app/ExceptionTrap.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace ExceptionTrap {

namespace {

bool HasScreen() {
    // Offscreen and minimal platforms, and applications without widgets, cannot show a message
    // box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

void DefaultReport(const QString& where, const QString& message) {
    std::fprintf(stderr, "Brisquel: unhandled exception in %s: %s\n", qPrintable(where), qPrintable(message));
    // One box at a time: a failure while the box is up goes to stderr only.
    static bool showing = false;
    if (showing || !HasScreen()) return;
    showing = true;
    QMessageBox::critical(nullptr, QStringLiteral("Brisquel"),
                          QStringLiteral("An unexpected error occurred (%1):\n%2").arg(where, message));
    showing = false;
}

Reporter& Current() {
    static Reporter r;
    return r;
}

}  // namespace

void ReportCurrent(const char* where) {
    QString message;
    try {
        // Rethrowing the exception in flight is how its type is recovered; outside a catch block,
        // this would call terminate.
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    const QString w = QString::fromUtf8(where);
    // A reporter that throws must not escape the trap itself.
    try {
        if (Current()) Current()(w, message);
        else DefaultReport(w, message);
    } catch (...) {
        std::fprintf(stderr, "Brisquel: the error report itself failed\n");
    }
}

bool Run(const char* where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        ReportCurrent(where);
        return false;
    }
}

bool RunReportingOnce(const char* where, bool& reported, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        if (!reported) ReportCurrent(where);
        reported = true;
        return false;
    }
}

void SetReporter(Reporter reporter) {
    Current() = std::move(reporter);
}

}  // namespace ExceptionTrap
