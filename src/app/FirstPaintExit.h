// A hook for benchmarks of the whole program: with
// BRISQUEL_EXIT_AFTER_FIRST_PAINT set in the environment, the program writes
// "first paint" to its standard output as soon as the watched window has been
// painted for the first time (its first preview included), then "peak_kB N"
// (its peak resident memory), and quits. Without it nothing is watched.
#pragma once

class QWidget;

namespace FirstPaintExit {

inline constexpr const char* kVariable = "BRISQUEL_EXIT_AFTER_FIRST_PAINT";

// Watches widget when the variable is set.
void WatchIfAsked(QWidget* widget);

}  // namespace FirstPaintExit
