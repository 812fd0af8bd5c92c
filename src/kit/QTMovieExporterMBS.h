// Converts the first audio stream of a sound or movie file into AAC audio in
// an MPEG-4 file (".m4a"), through FFmpeg's libraries in the media module,
// which is loaded on first use (MediaModule); without it nothing converts.
//
// Usage: set Progress, call OpenExporter("mpg4", "appl"), then
// ConvertMovieToFile(source, destination, "M4A ", creator, flags).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FolderItem.h"

class QTMovieExporterMBS {
public:
    // Kept for callers that ask for a progress display; the conversion runs
    // synchronously and shows nothing.
    int32_t Progress = 0;

    // Why the last conversion failed, for the debug log; empty after success.
    std::string LastError;

    // True when the exporter asked for exists: "mpg4" from "appl", which
    // needs FFmpeg's AAC encoder and its iPod/MP4 muxer.
    bool OpenExporter(std::string_view exporterType, std::string_view manufacturer);

    // Writes the first audio stream of movie as AAC into file. fileType must
    // be "M4A "; creator and flags are accepted and ignored. The result is
    // written to a temporary file in file's folder and moved onto file only
    // when everything succeeded, so a failure leaves nothing behind (and an
    // existing file of that name untouched). False on any failure.
    bool ConvertMovieToFile(const FolderItem& movie, const FolderItem& file,
                            std::string_view fileType, std::string_view creator,
                            int32_t flags);

    // True when FFmpeg opens the file as a sound or movie with an audio stream.
    static bool HasAudioStream(const FolderItem& movie);

private:
    bool mOpened = false;
};
