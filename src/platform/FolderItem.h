// A file-system item (file or folder) as the viewer's windows and lists hold
// them. Items travel as FolderItemPtr: nil is "no item". Nothing here follows a
// symbolic link when it deletes, and Child() accepts only a plain name, so no
// name taken from an archive can reach outside the item's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

class FolderItem {
public:
    explicit FolderItem(std::filesystem::path path);
    static FolderItemPtr At(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return mPath; }
    std::string Name() const;  // last component, UTF-8
    std::string NativePath() const { return mPath.string(); }

    // True when name is one plain path component: not empty, not "." or "..",
    // no '/' and no NUL byte.
    static bool IsPlainName(std::string_view name);
    // The item called name inside this folder; nil when name is not plain.
    FolderItemPtr Child(std::string_view name) const;
    FolderItemPtr Parent() const;

    bool Exists() const;      // without following a final link
    bool IsFolder() const;    // a real folder, not a link to one
    bool IsLink() const;
    std::uint64_t Length() const;  // 0 for folders and missing files

    // The folder's own items, sorted by name, counted from 1; 0 when not a folder.
    int Count() const;
    FolderItemPtr Item(int index) const;

    bool CreateAsFolder() const;  // true when the folder exists afterwards
    // Deletes a file, a link (not its target) or an empty folder.
    bool Delete() const;
    // Deletes a folder and everything in it, never following links.
    bool DeleteTree() const;
    // Deletes the folder's own items, last first (a sub-folder with all it
    // holds), never following links; the folder itself stays.
    void DeleteItems() const;
    bool Rename(std::string_view newName);  // within the same folder

    // Replaces the file's contents; false when any step fails (nothing is
    // left half-written under the name: the bytes go to a temporary file first).
    bool WriteAll(std::string_view bytes) const;
    // The whole file, or nothing when it cannot be read or exceeds maxBytes.
    std::optional<std::string> ReadAll(std::uint64_t maxBytes = UINT64_MAX) const;
    // Copies this file onto dest (replacing it); false on any failure.
    bool CopyFileTo(const FolderItem& dest) const;

private:
    std::filesystem::path mPath;
};
