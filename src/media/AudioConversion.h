// The M4A conversion: the first audio stream of a sound or movie file,
// decoded, resampled and encoded as AAC into an MPEG-4 audio file, with
// FFmpeg's libraries.
#pragma once

#include <string>

namespace AudioConversion {

// True when FFmpeg has the AAC encoder and the iPod/MP4 muxer.
bool CanWriteM4A();
// Writes the first audio stream of input as AAC into a new file at output.
// False on any failure, with the reason in error.
bool ConvertToM4A(const std::string& input, const std::string& output, std::string& error);
// True when FFmpeg opens the file as a sound or movie with an audio stream.
bool HasAudioStream(const std::string& input);

}  // namespace AudioConversion
