// The playback core on libmpv: a core of its own per player, frames drawn by
// mpv's software renderer, no configuration, scripts, network or other files.
#pragma once

#include "kit/MediaBackend.h"

struct mpv_handle;
struct mpv_render_context;

class MpvMovieEngine : public MovieEngine {
public:
    // A started core, or null when libmpv cannot start one.
    static std::unique_ptr<MovieEngine> Create();
    ~MpvMovieEngine() override;

    void SetCallbacks(void (*wakeup)(void*), void (*frameReady)(void*), void* context) override;
    void Observe(uint64_t id, const char* name, bool flag) override;
    bool CommandAsync(const char* const* args, uint64_t reply) override;
    void SetFlag(const char* name, bool value, bool async) override;
    void SetNumber(const char* name, double value, bool async) override;
    int64_t IntProperty(const char* name) override;
    bool HasProperty(const char* name) override;
    Event WaitEvent(double timeoutSeconds) override;
    bool FrameWaiting() override;
    bool Render(int width, int height, std::size_t stride, void* pixels) override;

private:
    MpvMovieEngine() = default;
    bool Start();

    mpv_handle* mMpv = nullptr;
    mpv_render_context* mRender = nullptr;
};
