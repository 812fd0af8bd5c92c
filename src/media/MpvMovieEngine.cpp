/*
 * Wraps one libmpv core and its software render context behind MovieEngine. Create builds the
 * object and runs Start, which sets every option before mpv_initialize and only then makes the
 * render context; a null result means some step failed. Afterwards callers register callbacks,
 * observe properties, queue async commands and poll WaitEvent, which copies each mpv event into a
 * MovieEngine::Event. FrameWaiting and Render pull frames into pixel memory the caller supplies.
 * The destructor tears down the render context before the core.
 */
#include "media/MpvMovieEngine.h"

#include "kit/MovieFileProbe.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <cstring>

std::unique_ptr<MovieEngine> MpvMovieEngine::Create() {
    std::unique_ptr<MpvMovieEngine> engine(new MpvMovieEngine());
    // Returning null destroys the engine, and the destructor frees whichever handles Start managed
    // to create.
    if (!engine->Start()) return nullptr;
    return engine;
}

MpvMovieEngine::~MpvMovieEngine() {
    // The render context goes before the core.
    if (mRender) {
        // Clearing the callback first means no frame callback can fire while the render context is
        // being freed.
        mpv_render_context_set_update_callback(mRender, nullptr, nullptr);
        mpv_render_context_free(mRender);
    }
    if (mMpv) {
        // Same for the wakeup callback, before mpv_terminate_destroy shuts the core down.
        mpv_set_wakeup_callback(mMpv, nullptr, nullptr);
        mpv_terminate_destroy(mMpv);
    }
}

bool MpvMovieEngine::Start() {
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mMpv = mpv_create();
    if (!mMpv) return false;

    struct Option {
        const char* name;
        const char* value;
    };
    static const Option kOptions[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"idle", "yes"},
        // Opened paused; at the end it stays on the last frame, paused.
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"loop-file", "no"},
        {"loop-playlist", "no"},
        // No sound device (a server, a test run) must not stop playback.
        {"audio-fallback-to-null", "yes"},
        {"audio-display", "no"},
        {"osd-level", "0"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"load-auto-profiles", "no"},
        // The file comes out of a package: it may not pull in other files or
        // URLs, neither as a playlist nor through references inside it.
        {"demuxer", "lavf"},
        {"access-references", "no"},
        {"load-unsafe-playlists", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
    };
    for (const Option& o : kOptions) {
        // Only a rejected "vo" aborts start-up, since without the libmpv output nothing can be
        // rendered; any other option mpv rejects is skipped.
        if (mpv_set_option_string(mMpv, o.name, o.value) < 0 && std::strcmp(o.name, "vo") == 0) return false;
    }
    // The demuxer may read the file alone: no protocol but file for anything
    // it opens itself (an SDP description would open sockets), and only real
    // containers (no playlists, concatenations or references).
    char protocolKey[] = "protocol_whitelist", formatKey[] = "format_whitelist";
    // mpv_node_list holds non-const char* keys, so the keys live in writable local arrays rather
    // than string literals.
    char* keys[] = {protocolKey, formatKey};
    mpv_node values[2] = {};
    values[0].format = values[1].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char*>(kMediaProtocolWhitelist);
    values[1].u.string = const_cast<char*>(kMediaFormatWhitelist);
    // Two entries, with keys and values paired by index: keys[0] goes with values[0], keys[1] with
    // values[1].
    mpv_node_list list{2, values, keys};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    // Like the options above, this has to come before mpv_initialize.
    if (mpv_set_option(mMpv, "demuxer-lavf-o", MPV_FORMAT_NODE, &map) < 0) return false;
    if (mpv_initialize(mMpv) < 0) return false;

    // The SW API type makes mpv draw into memory the caller supplies, with no GPU context; the
    // INVALID entry ends the list.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_create(&mRender, mMpv, params) >= 0;
}

void MpvMovieEngine::SetCallbacks(void (*wakeup)(void*), void (*frameReady)(void*), void* context) {
    // A null callback also passes a null context, so mpv keeps no pointer to the caller's context.
    mpv_render_context_set_update_callback(mRender, frameReady, frameReady ? context : nullptr);
    mpv_set_wakeup_callback(mMpv, wakeup, wakeup ? context : nullptr);
}

void MpvMovieEngine::Observe(uint64_t id, const char* name, bool flag) {
    // Changes arrive as PropertyChange events tagged with id; WaitEvent converts only the flag and
    // double formats chosen here.
    mpv_observe_property(mMpv, id, name, flag ? MPV_FORMAT_FLAG : MPV_FORMAT_DOUBLE);
}

bool MpvMovieEngine::CommandAsync(const char* const* args, uint64_t reply) {
    // reply comes back as the reply_userdata of the CommandReply event; false only when mpv
    // refuses to queue the command.
    return mpv_command_async(mMpv, reply, const_cast<const char**>(args)) >= 0;
}

void MpvMovieEngine::SetFlag(const char* name, bool value, bool async) {
    // mpv's flag format is an int that holds 0 or 1.
    int flag = value ? 1 : 0;
    // The async set is sent with reply id 0, and WaitEvent reports its reply as Other; the
    // blocking set's result is ignored.
    if (async)
        mpv_set_property_async(mMpv, 0, name, MPV_FORMAT_FLAG, &flag);
    else
        mpv_set_property(mMpv, name, MPV_FORMAT_FLAG, &flag);
}

void MpvMovieEngine::SetNumber(const char* name, double value, bool async) {
    if (async)
        mpv_set_property_async(mMpv, 0, name, MPV_FORMAT_DOUBLE, &value);
    else
        mpv_set_property(mMpv, name, MPV_FORMAT_DOUBLE, &value);
}

int64_t MpvMovieEngine::IntProperty(const char* name) {
    int64_t v = 0;
    // A missing or unconvertible property reads as 0, the same as a real 0.
    if (mpv_get_property(mMpv, name, MPV_FORMAT_INT64, &v) < 0) return 0;
    return v;
}

bool MpvMovieEngine::HasProperty(const char* name) {
    // mpv gives null when the property is unavailable; the string only proves existence and is
    // freed with mpv_free.
    char* s = mpv_get_property_string(mMpv, name);
    if (!s) return false;
    mpv_free(s);
    return true;
}

MovieEngine::Event MpvMovieEngine::WaitEvent(double timeoutSeconds) {
    // The event stays valid only until the next wait, so everything needed is copied into out
    // before returning.
    const mpv_event* ev = mpv_wait_event(mMpv, timeoutSeconds);
    Event out;
    switch (ev->event_id) {
    case MPV_EVENT_NONE:
        // A timeout gives the default Event.
        return out;
    case MPV_EVENT_COMMAND_REPLY:
        out.kind = EventKind::CommandReply;
        out.reply = ev->reply_userdata;
        out.error = ev->error;
        return out;
    case MPV_EVENT_START_FILE:
        out.kind = EventKind::StartFile;
        // The playlist entry id lets the caller pair a file's start with its end.
        out.entry = static_cast<const mpv_event_start_file*>(ev->data)->playlist_entry_id;
        return out;
    case MPV_EVENT_END_FILE:
        out.kind = EventKind::EndFile;
        out.entry = static_cast<const mpv_event_end_file*>(ev->data)->playlist_entry_id;
        return out;
    case MPV_EVENT_FILE_LOADED:
        out.kind = EventKind::FileLoaded;
        return out;
    case MPV_EVENT_VIDEO_RECONFIG:
        out.kind = EventKind::VideoReconfig;
        return out;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<const mpv_event_property*>(ev->data);
        out.kind = EventKind::PropertyChange;
        out.reply = ev->reply_userdata;
        // prop->data is null when the property is unavailable, and has then stays false. A flag is
        // read as an int and mapped to 1.0 or 0.0, so a paused player reports 1.0.
        if (prop->data && prop->format == MPV_FORMAT_FLAG) {
            out.has = true;
            out.value = *static_cast<const int*>(prop->data) ? 1.0 : 0.0;
        } else if (prop->data && prop->format == MPV_FORMAT_DOUBLE) {
            out.has = true;
            out.value = *static_cast<const double*>(prop->data);
        }
        return out;
    }
    default:
        // Any other mpv event is reported as Other, with no data.
        out.kind = EventKind::Other;
        return out;
    }
}

bool MpvMovieEngine::FrameWaiting() {
    // Only the frame bit of the update flags matters here.
    return (mpv_render_context_update(mRender) & MPV_RENDER_UPDATE_FRAME) != 0;
}

bool MpvMovieEngine::Render(int width, int height, std::size_t stride, void* pixels) {
    int size[2] = {width, height};
    // "rgb0" takes 4 bytes per pixel, with a padding byte after blue, so stride must be at least
    // width × 4; a 640-pixel-wide frame needs 2560.
    char format[] = {'r', 'g', 'b', '0', 0};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(mRender, params) >= 0;
}
