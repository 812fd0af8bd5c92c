// Names of exported files. An exported file never replaces a file that is
// already in the chosen folder (also one written earlier in the same export):
// like a file manager, the new one gets a numbered name ("Icon (2).png").
// Only plain names are used, so nothing an archive holds can place a file
// outside the chosen folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/FolderItem.h"

namespace ExportNaming {

// Numbered form of name: " (n)" before its extension ("Icon.png", 2 ->
// "Icon (2).png"); a name whose only dot is its first character (".caf") has
// no extension (".caf (2)").
std::string NumberedName(std::string_view name, int n);

enum class Status { Ok, UnsafeName, NoFreeName };

// The child of folder called name, or the first numbered form of it that does
// not exist yet. Nil with UnsafeName when name is not a plain name, with
// NoFreeName when every numbered form up to kMaxNumber is taken.
// nextNumber, when given, is where the numbered forms are tried from and is
// moved past the number handed out: an export that meets one name many times
// keeps it per name, so it does not test every taken number again.
FolderItemPtr FreeChild(const FolderItem& folder, std::string_view name, Status* status = nullptr,
                        int* nextNumber = nullptr);

inline constexpr int kMaxNumber = 9999;

}  // namespace ExportNaming
