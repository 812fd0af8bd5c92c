// The last-resort picture decoder, the image-type sniffer and the start-up hook.
//
// The decoding chain's last step writes the bytes to a file in the scratch
// folder "Pellorin Utilities" and opens that file with the picture-file
// reader. The folder lives inside the program's private scratch folder
// (PrivateTemp::Root(), mode 0700), not in the shared temporary folder, so no
// other local user can create it first or plant links in it. Its files stay
// while the program runs and are removed when it quits
// (EmptyDecodingScratchFolder), or by the next start when it did not quit
// cleanly.
#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <QDateTime>
#include <functional>
#include <string>
#include <string_view>

namespace MyGlobal {

// Picture bytes of any kind to a picture, trying decoders in a fixed order;
// nil when none gives one. a and b are not used.
PicturePtr StringToPictureZRV(const std::string& data, const std::string& a, const std::string& b);

// "JPEG", "PNGf", "TIFF", "GIFf", "8BPS", "BMPf" or "" by the bytes' signature.
std::string CheckFileType(const std::string& data);

// Start-up hook: the type checker's signatures and the Shift_JIS converters.
void Initilize();
void SetPictureTypeChecker();

// Path of an outside PNG repair program; nothing assigns it.
extern std::string gFixPngAppPath;

// The scratch folder, created (private) when missing; nil when it cannot be had.
FolderItemPtr DecodingScratchFolder();
// Deletes everything in the scratch folder, never following links.
void EmptyDecodingScratchFolder();
// The scratch file's name for a moment and type code: year, month, day, hour,
// minute and second without leading zeros, then ".bmp", ".gif", ".psd" or nothing.
std::string ScratchFileName(const QDateTime& when, const std::string& typeCode);

// Shift_JIS text through the converters Initilize prepared (it is called on
// demand when it has not run). Empty when the bytes do not convert.
std::string UTF8ToShiftJIS(std::string_view utf8);
std::string ShiftJISToUTF8(std::string_view sjis);

// Test hooks: a folder in place of the scratch folder (nil: the real one) and
// a clock in place of the local time (empty: the real one).
void SetScratchFolderForTesting(FolderItemPtr folder);
void SetClockForTesting(std::function<QDateTime()> clock);

}  // namespace MyGlobal
