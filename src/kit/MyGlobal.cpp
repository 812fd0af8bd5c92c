/*
 * Turns picture bytes of unknown format into a picture by trying decoders in turn, and converts
 * text between UTF-8 and Shift_JIS. StringToPictureZRV first tries a decoder chosen by the first
 * byte, then the system's in-memory decoding, then one chosen by CheckFileType's code. As a last
 * step it writes the bytes to a private scratch file and reads them back. Shared state lives in
 * one ModuleState behind one mutex: the two ICU converters that Initilize opens once, and the test
 * overrides for the scratch folder and the clock.
 */
#include "kit/MyGlobal.h"

#include "kit/JPEGImporterMBS.h"
#include "kit/PictureDecoders.h"
#include "platform/PrivateTemp.h"

#include <QByteArray>
#include <memory>
#include <mutex>
#include <unicode/ucnv.h>
#include <vector>

namespace MyGlobal {

std::string gFixPngAppPath;

namespace {

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

struct ModuleState {
    std::mutex lock;
    // Set by the first Initilize even when a converter failed to open; both conversions then give
    // empty strings for the rest of the run.
    bool initialised = false;
    // Signatures of the type checker; kept for the repair path, read by nobody yet.
    std::string pngSig, jfifSig, tiffMotorolaSig, tiffIntelSig;
    Converter utf8{nullptr, &ucnv_close};
    Converter sjis{nullptr, &ucnv_close};
    FolderItemPtr scratchOverride;
    std::function<QDateTime()> clock;
};

ModuleState& State() {
    static ModuleState s;
    return s;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    return QByteArray::fromStdString(a).compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

std::string_view Head(const std::string& data, size_t n) {
    return std::string_view(data).substr(0, std::min(n, data.size()));
}

PicturePtr ByFirstByte(const std::string& data) {
    switch (uint8_t(data[0])) {
        case 0x42: return BMPStringtoPictureMBS(data);
        case 0x47: return GifStringToPictureMBS(data);
        case 0x49:
        case 0x4D: return TIFFStringToPictureMBS(data);
        case 0x89: return PNGStringToPictureMBS(data, 0.0, false);
        case 0xFF: return JPEGStringToPictureMBS(data, true);
        default: return nullptr;
    }
}

// The last step: the bytes as a file, read back by the picture-file reader.
PicturePtr ThroughScratchFile(const std::string& data, const std::string& code) {
    FolderItemPtr folder = DecodingScratchFolder();
    if (!folder) return nullptr;
    std::function<QDateTime()> clock;
    {
        std::lock_guard g(State().lock);
        // The clock is copied under the lock and called after the lock is released, so it never
        // runs with the mutex held.
        clock = State().clock;
    }
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    FolderItemPtr file = folder->Child(ScratchFileName(now, code));
    if (!file || !file->WriteAll(data)) return nullptr;
    return OpenAsPicture(*file);
}

// Converts between two prepared converters through UTF-16.
std::string Convert(UConverter* from, UConverter* to, std::string_view in) {
    // Input that is too long, empty input and any failure below all give an empty string.
    if (in.empty() || in.size() > size_t(INT32_MAX / 2)) return {};
    UErrorCode st = U_ZERO_ERROR;
    // The converters are shared and keep state, so each call starts from a reset; the STOP
    // callbacks make unmappable input fail instead of being substituted.
    ucnv_reset(from);
    ucnv_reset(to);
    ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    if (U_FAILURE(st)) return {};
    // Neither encoding yields more than one UTF-16 unit per input byte.
    std::vector<UChar> u(in.size() + 1);
    const int32_t un = ucnv_toUChars(from, u.data(), int32_t(u.size()), in.data(), int32_t(in.size()), &st);
    if (U_FAILURE(st)) return {};
    // Four bytes per UTF-16 unit, plus four, covers the widest case of three UTF-8 bytes per unit.
    std::string out(size_t(un) * 4 + 4, '\0');
    const int32_t on = ucnv_fromUChars(to, out.data(), int32_t(out.size()), u.data(), un, &st);
    if (U_FAILURE(st)) return {};
    out.resize(size_t(on));
    return out;
}

}  // namespace

std::string CheckFileType(const std::string& data) {
    if (data.empty()) return "";
    // JFIF anywhere in the first 200 bytes wins over every later check; PNG matches bytes 1 to 3
    // of the PNG signature.
    if (Head(data, 200).find("JFIF") != std::string_view::npos) return "JPEG";
    if (Head(data, 4).find("PNG") != std::string_view::npos) return "PNGf";
    const std::string_view two = Head(data, 2), four = Head(data, 4);
    if (two == "MM" || two == "II") return "TIFF";
    if (four == "GIF8") return "GIFf";
    if (four == "8BPS") return "8BPS";
    if (two == "BM") return "BMPf";
    return "";
}

PicturePtr StringToPictureZRV(const std::string& data, const std::string& a, const std::string& b) {
    (void)a;
    (void)b;
    if (data.empty()) return nullptr;
    if (PicturePtr pic = ByFirstByte(data)) return pic;
    // The system's decoding of bytes held in memory, any format it knows.
    if (PicturePtr pic = PictureFromAnyImageData(data)) return pic;

    const std::string code = CheckFileType(data);
    if (EqualsNoCase(code, "PNGf")) {
        if (PictureWithMaskPtr o = PNGStringToPNGPictureMBS(data, 0.0, false)) return o->Pict;
        return StringtoPictureByOSTypeMBS(data, "PNGf");
    }
    if (EqualsNoCase(code, "TIFF")) {
        PictureWithMaskPtr o = TIFFStringToTiffPictureMBS(data);
        return o ? o->Pict : nullptr;
    }
    if (EqualsNoCase(code, "JPEG")) {
        JPEGImporterMBS importer;
        importer.Data = data;
        importer.AllowDamaged = true;
        importer.Import();
        return importer.Picture;
    }
    if (PicturePtr pic = StringtoPictureByOSTypeMBS(data, code)) return pic;
    return ThroughScratchFile(data, code);
}

// The date and time fields are appended as decimal numbers without padding or separators; only
// BMPf, GIFf and 8BPS add an extension.
std::string ScratchFileName(const QDateTime& when, const std::string& typeCode) {
    const QDate d = when.date();
    const QTime t = when.time();
    std::string name;
    for (int v : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}) name += std::to_string(v);
    if (typeCode == "BMPf") name += ".bmp";
    else if (typeCode == "GIFf") name += ".gif";
    else if (typeCode == "8BPS") name += ".psd";
    return name;
}

FolderItemPtr DecodingScratchFolder() {
    {
        std::lock_guard g(State().lock);
        if (State().scratchOverride) return State().scratchOverride;
    }
    FolderItemPtr root = PrivateTemp::Root();
    if (!root) return nullptr;
    FolderItemPtr folder = root->Child("Pellorin Utilities");
    // Gives null unless EnsurePrivateFolder succeeds for the folder's path, which makes
    // ThroughScratchFile give up.
    if (!folder || !PrivateTemp::EnsurePrivateFolder(folder->Path())) return nullptr;
    return folder;
}

void EmptyDecodingScratchFolder() {
    if (FolderItemPtr folder = DecodingScratchFolder()) folder->DeleteItems();
}

// The TIFF signatures are built with explicit lengths because they contain a NUL byte.
void SetPictureTypeChecker() {
    std::lock_guard g(State().lock);
    State().pngSig = "\x89PNG";
    State().jfifSig = "JFIF";
    State().tiffMotorolaSig = std::string("MM\0*", 4);
    State().tiffIntelSig = std::string("II*\0", 4);
}

void Initilize() {
    // Runs before the lock is taken, since it takes the same non-recursive mutex itself.
    SetPictureTypeChecker();
    std::lock_guard g(State().lock);
    if (State().initialised) return;
    UErrorCode st = U_ZERO_ERROR;
    State().utf8.reset(ucnv_open("UTF-8", &st));
    st = U_ZERO_ERROR;
    State().sjis.reset(ucnv_open("Shift_JIS", &st));
    State().initialised = true;
}

std::string UTF8ToShiftJIS(std::string_view utf8) {
    // Holding the mutex through Convert keeps the shared converters to one thread at a time.
    Initilize();
    std::lock_guard g(State().lock);
    if (!State().utf8 || !State().sjis) return {};
    return Convert(State().utf8.get(), State().sjis.get(), utf8);
}

std::string ShiftJISToUTF8(std::string_view sjis) {
    Initilize();
    std::lock_guard g(State().lock);
    if (!State().utf8 || !State().sjis) return {};
    return Convert(State().sjis.get(), State().utf8.get(), sjis);
}

void SetScratchFolderForTesting(FolderItemPtr folder) {
    std::lock_guard g(State().lock);
    State().scratchOverride = std::move(folder);
}

void SetClockForTesting(std::function<QDateTime()> clock) {
    std::lock_guard g(State().lock);
    State().clock = std::move(clock);
}

}  // namespace MyGlobal
