// One QApplication for a whole test binary (widgets need it), and private
// runtime and cache folders of the binary's own, so that the scratch root the
// program uses (PrivateTemp::Root()) never touches the user's.
#pragma once

#include <filesystem>

void EnsureTestApp();
// The folder that PrivateTemp::Root() gives during the tests.
std::filesystem::path TestScratchRoot();
// A new, empty folder inside the test's private runtime folder.
std::filesystem::path NewTestFolder();
