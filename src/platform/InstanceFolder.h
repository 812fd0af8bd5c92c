// One running program's own folder inside the per-user scratch root. The
// folder holds a lock file that stays locked (flock) while the object lives,
// so that a later start can tell the folders of programs that are no longer
// running (their lock can be taken) from those of running ones.
#pragma once

#include "platform/FolderItem.h"

#include <chrono>
#include <filesystem>

class InstanceFolder {
public:
    // Makes a new locked folder "instance-XXXXXX" in root. Folder() is nil
    // when it could not be made.
    explicit InstanceFolder(const std::filesystem::path& root);
    // Releases the lock; the folder stays (Remove() deletes it).
    ~InstanceFolder();
    InstanceFolder(const InstanceFolder&) = delete;
    InstanceFolder& operator=(const InstanceFolder&) = delete;

    FolderItemPtr Folder() const;
    // Whether the folder is still there, private, with its lock file.
    bool Intact() const;
    // Deletes the folder and everything in it, never following links.
    bool Remove();

    // Deletes the instance folders in root whose lock no process holds, and
    // half-made ones older than minAge. Links, foreign folders and the folders
    // of running programs are left alone. Gives the number deleted.
    static int RemoveStale(const std::filesystem::path& root,
                           std::chrono::seconds minAge = std::chrono::hours(1));

    static constexpr const char* kPrefix = "instance-";
    static constexpr const char* kNewPrefix = ".new-";
    static constexpr const char* kLockName = ".lock";

private:
    std::filesystem::path mPath;
    int mLockFd = -1;
};
