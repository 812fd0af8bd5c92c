// Test pictures for the CgBI benchmarks: app-like RGBA pixels written by
// libpng as a standard PNG and as Apple's optimiser leaves it (CgBI chunk,
// premultiplied BGRA, raw deflate), with the IDAT stream cut into chunks of a
// chosen size and a chosen row filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cgbifix {

enum class Filter { None, Sub, Mixed };  // Mixed: libpng picks per row among all five

struct Files {
    std::string cgbi, standard;
};

// RGBA pixels like an app picture: gradients, soft noise, shapes, transparent
// rounded corners with a soft edge.
std::vector<uint8_t> MakePixels(int n);

// Both files of an n x n picture, IDAT chunks of chunkBytes.
Files Make(int n, Filter filter, size_t chunkBytes);

const char* FilterName(Filter filter);

// A standard PNG held in memory decoded by libpng into new RGBA rows, as a
// plain libpng program would; false on any libpng error.
bool DecodeWithLibpng(const std::string& png, std::unique_ptr<uint8_t[]>& rgba);

}  // namespace cgbifix
