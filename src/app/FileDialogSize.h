// Qt's own file dialog opens too narrow for its detail view: sizes, types and
// dates come out elided ("41....KiB"). Fitted, the dialog gives its Size, Type
// and Date columns the width of what they hold each time a folder has been
// listed, and grows (within its screen) until they show beside the names.
#pragma once

class QFileDialog;

namespace FileDialogSize {

// Does nothing for a dialog without Qt's own file view (a native one).
void Fit(QFileDialog& dialog);

}  // namespace FileDialogSize
