// What the media module offers: the player's playback core and the M4A
// conversion. The module carries the media libraries (libmpv, FFmpeg), which
// are large, so the program loads it only when a sound or movie is first
// shown or exported (MediaModule). Nothing here names a media library type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One playback core: a file, its properties, its events and its frames.
class MovieEngine {
public:
    enum class EventKind { None, CommandReply, StartFile, EndFile, FileLoaded, VideoReconfig, PropertyChange, Other };
    struct Event {
        EventKind kind = EventKind::None;
        uint64_t reply = 0;  // CommandReply: the command's number; PropertyChange: the observer's id
        int error = 0;       // CommandReply: negative on failure
        int64_t entry = -1;  // StartFile, EndFile: the playlist entry
        bool has = false;    // PropertyChange: a value of the observed kind came
        double value = 0;    // PropertyChange: the value (a flag as 0 or 1)
    };

    virtual ~MovieEngine() = default;

    // Both callbacks run on the core's own threads: they may only hand work
    // over to the caller's thread. Null functions stop them.
    virtual void SetCallbacks(void (*wakeup)(void*), void (*frameReady)(void*), void* context) = 0;
    // Observes a property as a flag or as a number.
    virtual void Observe(uint64_t id, const char* name, bool flag) = 0;

    // args ends with a null pointer; false when the command was not taken.
    virtual bool CommandAsync(const char* const* args, uint64_t reply) = 0;
    virtual void SetFlag(const char* name, bool value, bool async) = 0;
    virtual void SetNumber(const char* name, double value, bool async) = 0;
    virtual int64_t IntProperty(const char* name) = 0;  // 0 when unknown
    virtual bool HasProperty(const char* name) = 0;
    virtual Event WaitEvent(double timeoutSeconds) = 0;

    // True when a new frame waits; it must be taken (Render) for the core to go on.
    virtual bool FrameWaiting() = 0;
    // Renders the current frame as R, G, B, X bytes per pixel.
    virtual bool Render(int width, int height, std::size_t stride, void* pixels) = 0;
};

class MediaBackend {
public:
    // Raised whenever this interface changes; a module built for another
    // version is not used.
    static constexpr int kVersion = 1;

    virtual ~MediaBackend() = default;

    // A started playback core, or null when the media library cannot start one.
    virtual std::unique_ptr<MovieEngine> CreateMovieEngine() = 0;

    // True when AAC audio in an MPEG-4 file can be written.
    virtual bool CanWriteM4A() = 0;
    // Writes the first audio stream of the input as AAC into a new MPEG-4 file
    // at output. False on any failure, with the reason in error.
    virtual bool ConvertToM4A(const std::string& input, const std::string& output, std::string& error) = 0;
    // True when the file opens as a sound or movie with an audio stream.
    virtual bool HasAudioStream(const std::string& input) = 0;
};

// The module's one exported function: its backend, or null for another version.
extern "C" {
using BrisquelMediaBackendFn = MediaBackend* (*)(int version);
}
inline constexpr const char* kMediaBackendSymbol = "BrisquelMediaBackend";
inline constexpr const char* kMediaModuleFileName = "brisquel-media.so";
