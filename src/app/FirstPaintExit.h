// A hook for measuring start-up: with BRISQUEL_EXIT_AFTER_FIRST_PAINT set in
// the environment, the program writes "first paint" to its standard output
// and quits as soon as the watched window has been painted for the first
// time. Without it nothing is watched.
#pragma once

class QWidget;

namespace FirstPaintExit {

inline constexpr const char* kVariable = "BRISQUEL_EXIT_AFTER_FIRST_PAINT";

// Watches widget when the variable is set.
void WatchIfAsked(QWidget* widget);

}  // namespace FirstPaintExit
