// The clipboard as another X client reads it: this test binary, run again as
// that client on the same X server, reads the clipboard's picture into a file.
#pragma once

#include <QImage>

// The clipboard's picture, or null on failure. Events are processed while
// the client runs, so that this process can answer as the clipboard's owner.
QImage ClipboardOfAnotherClient();
