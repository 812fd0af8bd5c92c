// IsMovieFileMBS: a look at a file's first bytes for the sound and movie
// containers the media library plays. No decoding: a file that passes may
// still fail to play, and the player reports that itself.
#include "kit/MovieFileProbe.h"

#include "kit/PictureDecoders.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

using namespace std::string_view_literals;

namespace {

bool Has(const QByteArray& b, qsizetype at, std::string_view sig) {
    const qsizetype n = qsizetype(sig.size());
    return b.size() >= at + n && std::memcmp(b.constData() + at, sig.data(), sig.size()) == 0;
}

uint8_t U8(const QByteArray& b, qsizetype i) { return i < b.size() ? uint8_t(b[i]) : 0; }

// ISO base media (MP4, M4A, 3GP, MOV): a known box type at offset 4.
bool IsIsoBmff(const QByteArray& b) {
    static constexpr std::array<std::string_view, 7> kBoxes = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
    for (std::string_view box : kBoxes)
        if (Has(b, 4, box)) return true;
    return false;
}

// An MPEG audio frame header: 11 sync bits, a valid version, layer, bitrate
// and sample rate. ADTS (AAC) uses layer 0 with a fixed header pattern.
bool IsMpegAudioFrame(const QByteArray& b, qsizetype i) {
    const uint8_t b0 = U8(b, i), b1 = U8(b, i + 1), b2 = U8(b, i + 2);
    if (b.size() < i + 4 || b0 != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    const int version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3;
    if (version == 1) return false;  // reserved
    if (layer == 0) return (b1 & 0xF6) == 0xF0;  // ADTS: MPEG-2/4, layer 00
    const int bitrate = b2 >> 4, rate = (b2 >> 2) & 3;
    return bitrate != 0 && bitrate != 15 && rate != 3;
}

}  // namespace

bool IsMovieFileMBS(const FolderItem& file) {
    if (!file.Exists() || file.IsFolder()) return false;
    QFile f(QString::fromStdString(file.NativePath()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray b = f.read(64);
    if (b.size() < 4) return false;
    if (IsIsoBmff(b)) return true;
    if (Has(b, 0, "caff")) return true;                                         // Core Audio
    if (Has(b, 0, "RIFF") && (Has(b, 8, "WAVE") || Has(b, 8, "AVI "))) return true;
    if (Has(b, 0, "FORM") && (Has(b, 8, "AIFF") || Has(b, 8, "AIFC"))) return true;
    if (Has(b, 0, "ID3")) return true;                                          // MP3 with a tag
    if (Has(b, 0, "OggS") || Has(b, 0, "fLaC") || Has(b, 0, "#!AMR")) return true;
    if (Has(b, 0, "\x1A\x45\xDF\xA3")) return true;                             // Matroska / WebM
    if (Has(b, 0, "\x00\x00\x01\xBA"sv) || Has(b, 0, "\x00\x00\x01\xB3"sv)) return true;  // MPEG-PS/ES
    if (U8(b, 0) == 0x47 && f.size() >= 189) {                  // MPEG-TS
        char second = 0;
        if (f.seek(188) && f.getChar(&second) && uint8_t(second) == 0x47) return true;
    }
    return IsMpegAudioFrame(b, 0);
}

bool IsPlayableMediaFile(const FolderItem& file) { return !IsPictureFileMBS(file) && IsMovieFileMBS(file); }
