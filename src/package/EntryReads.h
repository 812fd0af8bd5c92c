// Reads chosen archive entries whole, on as many threads as the machine has
// cores, each thread with its own reader of the archive.
#pragma once

#include "kit/UnZipMBS.h"
#include "platform/FolderItem.h"

#include <cstdint>
#include <string>
#include <vector>

struct EntryRead {
    UnZipMBS::FilePos pos;   // where the entry's directory record lies
    std::uint64_t count = 0; // bytes to ask for
    std::string* into = nullptr;  // left empty when nothing could be read
};

// Fills every read's string; an exception on a worker reaches the caller.
void ReadEntries(const FolderItem& archive, std::vector<EntryRead>& reads);
