// One QApplication for the whole test binary (widgets need it), and a private
// scratch root of the binary's own, so tests never touch the user's.
#pragma once

#include <filesystem>

void EnsureTestApp();
// The folder that PrivateTemp::Root() gives during the tests.
std::filesystem::path TestScratchRoot();
