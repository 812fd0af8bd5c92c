// Writes ZIP archives for the archive-reader tests with minizip's writer.
#pragma once

#include "RawZip.h"
#include "platform/FolderItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ZipEntrySpec {
    ZipEntrySpec(std::string name_, std::string data_, int method_ = 8, bool zip64_ = false,
                 std::uint32_t dosDate_ = 0, std::optional<std::uint64_t> declaredSize_ = {},
                 std::optional<std::uint32_t> declaredCrc_ = {})
        : name(std::move(name_)), data(std::move(data_)), method(method_), zip64(zip64_), dosDate(dosDate_),
          declaredSize(declaredSize_), declaredCrc(declaredCrc_)
    {
    }
    std::string name;
    std::string data;
    int method = 8;              // 0 stored, 8 deflated
    bool zip64 = false;
    std::uint32_t dosDate = 0;   // 0: 2016-01-01 11:43:10
    // Raw entries: data is written as it is and the directory gets these
    // values instead of the real ones.
    std::optional<std::uint64_t> declaredSize;
    std::optional<std::uint32_t> declaredCrc;
};

// A scratch folder for one test, removed with the object.
class ZipScratch {
public:
    ZipScratch();
    ~ZipScratch();
    FolderItemPtr Folder() const { return mFolder; }
    FolderItemPtr File(const std::string& name) const { return mFolder->Child(name); }

private:
    FolderItemPtr mFolder;
};

// Writes the archive; false when minizip reports any failure.
bool WriteZip(const FolderItem& file, const std::vector<ZipEntrySpec>& entries,
              const std::string& comment = {});
