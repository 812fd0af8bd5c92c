#include "app/Startup.h"

// The main window registers itself with App::SetMainWindowFactory here once it
// exists; until then packages have no window to open in.
int main(int argc, char** argv) {
    return _Main(argc, argv);
}
