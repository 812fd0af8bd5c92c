// A hostile archive: many directory records, all pointing at one deflated
// entry of zeros, so a small file claims records x mib MiB.
#pragma once

#include <cstdint>
#include <filesystem>

// records entries "Payload/A.app/bombN.png" sharing mib MiB of zeros.
bool WriteOverlapZip(const std::filesystem::path& out, std::uint64_t mib, int records);
