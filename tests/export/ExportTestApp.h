// One QApplication for the export test binary, with a private scratch root
// of its own, and the shared fixture writers of the entry-list and kit tests.
#pragma once

void EnsureExportTestApp();
