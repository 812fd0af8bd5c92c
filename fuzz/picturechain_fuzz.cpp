// The whole picture decoding chain on arbitrary bytes. The chain's last step
// writes a scratch file; here that goes to a private folder of this run.
#include "kit/MyGlobal.h"
#include "kit/PictureDecoders.h"
#include "platform/PrivateTemp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
FolderItemPtr gScratch;
void RemoveScratch() {
    if (gScratch) gScratch->DeleteTree();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gScratch = PrivateTemp::MakeUniqueFolder("picturechain-fuzz");
    if (!gScratch) std::abort();
    MyGlobal::SetScratchFolderForTesting(gScratch);
    // 4 Mpixel pictures at most: headers declaring more are refused like
    // oversized ones, which keeps each run short.
    SetPixelLimitForTesting(qint64(1) << 22);
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PicturePtr pic = MyGlobal::StringToPictureZRV(bytes, "", "");
    if (pic && (pic->Width() <= 0 || pic->Height() <= 0)) std::abort();
    (void)MyGlobal::CheckFileType(bytes);
    return 0;
}
