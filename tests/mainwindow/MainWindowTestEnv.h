// A QApplication with a private runtime folder for the main-window tests, and
// packages built on the fly.
#pragma once

#include "TestZip.h"
#include "mainwindow/Window1.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

void EnsureMainWindowApp();
std::filesystem::path MainWindowScratch();  // a fresh folder per call

// A window (never shown) with the package built from entries opened in it.
std::unique_ptr<Window1> OpenPackage(const std::vector<TestZipEntry>& entries, const std::string& fileName = "My App 1.2.ipa");

// Store metadata as an XML property list from key/value-element pairs,
// e.g. {"genre", "<string>Games</string>"}.
std::string MetadataXml(const std::vector<std::pair<std::string, std::string>>& entries);
// A valid JPEG of the given size.
std::string JpegBytes(int w, int h);
// A short PCM .wav sound.
std::string WavBytes();
