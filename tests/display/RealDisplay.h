// Helpers for tests on a real X display: waiting for the server, reading the
// window's pixels back from it, and reading the clipboard as another X client
// does.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace realdisplay {

// Set in the second client's environment: where it writes the clipboard image.
inline constexpr char kClipboardOutVar[] = "BRISQUEL_TEST_CLIPBOARD_OUT";

// True when the tests run on the X platform.
bool OnX();
// Processes events until done() holds or about five seconds passed.
bool WaitFor(const std::function<bool()>& done);
// The pixels that the X server holds for the rectangle of widget (in its
// top-level window), as RGB32; null when they cannot be read.
QImage ServerPixels(const QWidget& widget);
// The clipboard's picture as a separate X client reads it (this binary run
// again as that client); null on failure. Events are processed meanwhile, so
// that this process can answer as the clipboard's owner.
QImage ClipboardOfAnotherClient();

}  // namespace realdisplay
