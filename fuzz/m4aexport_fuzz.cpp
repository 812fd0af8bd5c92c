// The M4A export on arbitrary bytes taken as a sound file, as the export
// sheet runs it: picture files are passed over, movie files with a sound are
// converted into a private folder of this run. The first byte picks the
// source's extension, since the probes look at the name too.
#include "kit/PictureDecoders.h"
#include "kit/QTMovieExporterMBS.h"
#include "platform/PrivateTemp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

FolderItemPtr gScratch;
FolderItemPtr gOut;

void RemoveScratch() {
    if (gScratch) gScratch->DeleteTree();
}

constexpr const char* kNames[] = {"sound.caf", "sound.wav", "sound.aif", "movie.avi",
                                  "sound.m4a", "movie.m4v", "sound.mp3", "movie.mp4"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gScratch = PrivateTemp::MakeUniqueFolder("m4aexport-fuzz");
    if (!gScratch) std::abort();
    gOut = gScratch->Child("out");
    if (!gOut->CreateAsFolder()) std::abort();
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FolderItemPtr src = gScratch->Child(kNames[data[0] % 8]);
    std::FILE* f = std::fopen(src->NativePath().c_str(), "wb");
    if (!f) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
    std::fclose(f);

    if (!IsPictureFileMBS(*src) && IsMovieFileMBS(*src) && QTMovieExporterMBS::HasAudioStream(*src)) {
        QTMovieExporterMBS exporter;
        exporter.Progress = 1;
        if (!exporter.OpenExporter("mpg4", "appl")) std::abort();
        FolderItemPtr out = gOut->Child("0001.m4a");
        if (exporter.ConvertMovieToFile(*src, *out, "M4A ", "hook", 0) && !out->Exists()) std::abort();
        out->Delete();
    }
    src->Delete();
    return 0;
}
