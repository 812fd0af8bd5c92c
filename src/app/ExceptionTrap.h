// The trap under which every event and menu handler runs: an exception that
// escapes a handler is reported once (a message box, and a line on stderr) and
// swallowed, so that one failed command does not end the program.
#pragma once

#include <QString>

#include <functional>

namespace ExceptionTrap {

using Reporter = std::function<void(const QString& where, const QString& message)>;

// Runs fn; false when an exception escaped it (it has then been reported).
bool Run(const char* where, const std::function<void()>& fn);
// The same for one of several steps of a task: only the task's first failure
// is reported (reported tells whether one was), so running out of memory
// gives one message, not one per step.
bool RunReportingOnce(const char* where, bool& reported, const std::function<void()>& fn);
// Reports the exception being handled; call only inside a catch block.
void ReportCurrent(const char* where);
// Replaces the report (nullptr restores the default).
void SetReporter(Reporter reporter);

}  // namespace ExceptionTrap
