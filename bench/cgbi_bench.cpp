// Decoding iPhone-optimised PNGs with our reader against a plain libpng decode
// of the same pixels stored as a standard PNG.
#include "kit/PNGReaderMBS.h"
#include "kit/PngDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef BRISQUEL_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

// RGBA pixels like an app picture: gradients, soft noise, shapes, transparent
// rounded corners with a soft edge.
std::vector<uint8_t> MakePixels(int n) {
    std::vector<uint8_t> px(size_t(n) * n * 4);
    uint32_t state = 12345;
    const double radius = n * 0.18;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29) - 4;
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            const bool disc = (x - n / 2) * (x - n / 2) + (y - n / 3) * (y - n / 3) < n * n / 16;
            p[0] = uint8_t(std::clamp((disc ? 240 : x * 200 / n) + noise, 0, 255));
            p[1] = uint8_t(std::clamp((disc ? 80 : y * 230 / n) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(((x ^ y) & 0x40 ? 180 : 60) + noise, 0, 255));
            // Distance outside the rounded rectangle decides alpha.
            const double cx = std::max({radius - x, 0.0, x - (n - 1 - radius)});
            const double cy = std::max({radius - y, 0.0, y - (n - 1 - radius)});
            const double out = std::sqrt(cx * cx + cy * cy) - radius;
            p[3] = uint8_t(out <= -1 ? 255 : out >= 1 ? 0 : int((1 - out) * 127.5));
        }
    }
    return px;
}

#ifdef BRISQUEL_HAVE_LIBPNG
std::string WriteWithLibpng(const std::vector<uint8_t>& rgba, int n) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng write");
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t len) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), len);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(n), png_uint_32(n), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < n; ++y) png_write_row(png, &rgba[size_t(y) * n * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

uint32_t Be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}
std::string Be32s(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// What Apple's optimiser does to a PNG: premultiplied BGRA pixels, the zlib
// wrapper dropped from the IDAT stream, a CgBI chunk in front of IHDR. The
// filtering and deflate work are libpng's, the same as for the standard file.
std::string MakeCgbi(std::vector<uint8_t> rgba, int n) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        const uint8_t r = uint8_t((rgba[i] * a + 127) / 255), b = uint8_t((rgba[i + 2] * a + 127) / 255);
        rgba[i] = b;
        rgba[i + 1] = uint8_t((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = r;
    }
    const std::string png = WriteWithLibpng(rgba, n);
    std::string zlib, ihdr;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t len = Be32(&png[pos]);
        const std::string type = png.substr(pos + 4, 4);
        if (type == "IDAT") zlib += png.substr(pos + 8, len);
        if (type == "IHDR") ihdr = png.substr(pos, 12 + len);
        pos += 12 + len;
    }
    const std::string raw = zlib.substr(2, zlib.size() - 6);
    auto chunk = [](const char* type, const std::string& body) {
        return Be32s(uint32_t(body.size())) + type + body + Be32s(0);  // CRCs are not checked by the reader
    };
    return png.substr(0, 8) + chunk("CgBI", Be32s(0x50002006)) + ihdr + chunk("IDAT", raw) + chunk("IEND", "");
}

struct Files {
    std::string cgbi, standard;
};

const Files& FilesFor(int n) {
    static std::map<int, Files> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        const auto px = MakePixels(n);
        it = cache.emplace(n, Files{MakeCgbi(px, n), WriteWithLibpng(px, n)}).first;
    }
    return it->second;
}

void BM_CgbiReader(benchmark::State& state) {
    const Files& f = FilesFor(int(state.range(0)));
    for (auto _ : state) {
        PNGReaderMBS r;
        if (!r.OpenSpecialData(f.cgbi) || !r.ApplyOptions(0.0) || !r.ReadPicture()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r.Pict);
    }
    state.counters["file_kb"] = double(f.cgbi.size()) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_CgbiDecode(benchmark::State& state) {
    const Files& f = FilesFor(int(state.range(0)));
    for (auto _ : state) {
        PngImage img = PngDecoder::Decode(f.cgbi);
        if (img.error != PngError::None) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.colour.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void BM_StandardDecodeOurs(benchmark::State& state) {
    const Files& f = FilesFor(int(state.range(0)));
    for (auto _ : state) {
        PngImage img = PngDecoder::Decode(f.standard);
        if (img.error != PngError::None) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.colour.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

struct MemReader {
    const std::string* data;
    size_t pos;
};

void BM_StandardDecodeLibpng(benchmark::State& state) {
    const Files& f = FilesFor(int(state.range(0)));
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        MemReader reader{&f.standard, 0};
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep d, png_size_t len) {
            auto* r = static_cast<MemReader*>(png_get_io_ptr(p));
            if (r->data->size() - r->pos < len) png_error(p, "short");
            std::memcpy(d, r->data->data() + r->pos, len);
            r->pos += len;
        });
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // A new image each time, as our reader makes a new picture each time.
        std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(w) * h * 4]);
        std::vector<png_bytep> rows(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.get() + size_t(y) * w * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["file_kb"] = double(f.standard.size()) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

BENCHMARK(BM_StandardDecodeLibpng)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

#ifdef BRISQUEL_HAVE_LIBPNG
BENCHMARK(BM_CgbiReader)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgbiDecode)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardDecodeOurs)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
