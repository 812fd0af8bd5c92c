// Writes small sound and movie files with FFmpeg's own encoders, so the
// tests need no media files in the tree.
#pragma once

#include <string>

struct TestMediaSpec {
    std::string format;       // muxer: "caf", "wav", "mp4", "avi", "aiff"...
    std::string audioCodec;   // encoder name, empty for no audio
    std::string videoCodec;   // encoder name, empty for no video
    int width = 64;
    int height = 48;
    int frames = 10;          // video frames at 10 per second
    double seconds = 1.0;     // audio length
    int sampleRate = 44100;
    int channels = 1;
};

// True when the file was written completely; error says why not.
bool WriteTestMedia(const std::string& path, const TestMediaSpec& spec, std::string* error = nullptr);

// Duration in seconds of the file's first audio stream and its codec name;
// false when the file cannot be read or has no audio.
bool ProbeAudio(const std::string& path, double* seconds, std::string* codec, int* sampleRate = nullptr);
