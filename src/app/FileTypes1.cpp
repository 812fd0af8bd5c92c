/*
 * Holds the four file types in a static registry of optionals, which _Initialize fills and Release
 * empties. Lookups scan the slots in the fixed order zipipa, pngf, jpgf, plist and skip empty
 * ones, so the first match wins.
 */
#include "app/FileTypes1.h"

#include <array>
#include <optional>

namespace FileTypes1 {

namespace {

struct Registry {
    std::optional<FileType> pZipipa, pPngf, pJpgf, pPlist;
    // Returns pointers to the slots rather than copies, so lookups see later resets.
    std::array<const std::optional<FileType>*, 4> All() const { return {&pZipipa, &pPngf, &pJpgf, &pPlist}; }
};

Registry& Types() {
    static Registry r;
    return r;
}

FileType Make(const char* name, const char* extensions) {
    FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = QString::fromLatin1(extensions);
    t.MacType = QString();
    t.MacCreator = QString();
    return t;
}

}  // namespace

void _Initialize() {
    Registry& r = Types();
    r.pZipipa = Make("zipipa", "zip;ipa");
    r.pPngf = Make("pngf", "png");
    r.pJpgf = Make("jpgf", "jpg");
    r.pPlist = Make("plist", "plist");
}

void Release() {
    Registry& r = Types();
    r.pZipipa.reset();
    r.pPngf.reset();
    r.pJpgf.reset();
    r.pPlist.reset();
}

const FileType& Zipipa() {
    // Fills every type on demand, so zipipa is available even before start-up initialisation or
    // after Release.
    if (!Types().pZipipa) _Initialize();
    return *Types().pZipipa;
}

const FileType* ByName(const QString& name) {
    for (const auto* t : Types().All()) {
        if (*t && (*t)->Name.compare(name, Qt::CaseInsensitive) == 0) return &**t;
    }
    return nullptr;
}

const FileType* ForFileName(const QString& fileName) {
    for (const auto* t : Types().All()) {
        if (*t && (*t)->Matches(fileName)) return &**t;
    }
    return nullptr;
}

}  // namespace FileTypes1
