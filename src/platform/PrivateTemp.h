// Where scratch files go. Scratch folders never live directly in a shared
// temporary folder, where another local user could create them first or plant
// a link: they live in a folder that belongs to the user alone (mode 0700,
// owned by the user, not a link). That per-user root is on disk, not in a
// small RAM-backed runtime folder, since sounds and movies of hundreds of
// megabytes are extracted into it. Inside it each running program has a
// folder of its own (an InstanceFolder, locked while the program runs), so
// that a start can remove what programs that ended without cleaning up left.
#pragma once

#include "platform/FolderItem.h"

#include <sys/types.h>
#include <vector>

namespace PrivateTemp {

// The places tried for the per-user root, best first: $XDG_CACHE_HOME/brisquel
// (an absolute path only), $HOME/.cache/brisquel, /var/tmp/brisquel-<uid>,
// <temp>/brisquel-<uid>. Null or empty values are passed over.
std::vector<std::filesystem::path> UserRootCandidates(const char* xdgCacheHome, const char* home, uid_t uid);

// The first candidate that is, or can be made, a private folder; checked on
// every call. Nil when none can be had.
FolderItemPtr UserRoot();

// This program's own folder in UserRoot(), made and locked on first use and
// made anew when it has gone. Nil when no safe folder can be had.
FolderItemPtr Root();

// Checks that path is a real folder (not a link) owned by this user with no
// access for others; creates it with mode 0700 when it is missing.
bool EnsurePrivateFolder(const std::filesystem::path& path);

// A new, empty folder with a unique name below Root(), starting with prefix.
FolderItemPtr MakeUniqueFolder(std::string_view prefix);

// Start-up: deletes the folders that programs no longer running left in
// UserRoot(). Running programs' folders are left alone. Gives the number deleted.
int RemoveStaleInstances();

// Deletes this program's folder with everything in it; a later Root() makes a
// new one. Called when the program ends.
void RemoveInstance();

}  // namespace PrivateTemp
