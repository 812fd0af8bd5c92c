// Finds and loads the media module on first use and keeps it loaded for the
// rest of the run. Looked for in the installed program's lib/brisquel folder,
// beside the executable (the build tree), then in the build and install
// folders the program was configured with.
#pragma once

#include <string>

class MediaBackend;

class MediaModule {
public:
    // The module's backend, loading it on the first call; null when it cannot
    // be found or loaded (every later call gives null too).
    static MediaBackend* Backend();
    // Whether the module has been loaded (never loads it).
    static bool Loaded();
    // Why the module could not be loaded; empty otherwise.
    static std::string LastError();

    // Makes Backend() give null as if the module were missing, or undoes it.
    static void SetUnavailableForTesting(bool unavailable);
};
