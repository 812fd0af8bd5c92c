// The per-user private root for scratch files. Scratch folders never live
// directly in the shared temporary folder, where another local user could
// create them first or plant a link: they live in a folder that belongs to the
// user alone (mode 0700, owned by the user, not a link).
#pragma once

#include "platform/FolderItem.h"

namespace PrivateTemp {

// $XDG_RUNTIME_DIR/brisquel when that is usable, else <temp>/brisquel-<uid>;
// created on first use and checked on every call. Nil when no safe folder can
// be had (for example when the name is taken by someone else's folder).
FolderItemPtr Root();

// Checks that path is a real folder (not a link) owned by this user with no
// access for others; creates it with mode 0700 when it is missing.
bool EnsurePrivateFolder(const std::filesystem::path& path);

// A new, empty folder with a unique name below Root(), starting with prefix.
FolderItemPtr MakeUniqueFolder(std::string_view prefix);

}  // namespace PrivateTemp
