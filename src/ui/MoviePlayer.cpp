#include "ui/MoviePlayer.h"

#include "kit/MovieFileProbe.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <clocale>
#include <cstring>

namespace {

enum Observed : uint64_t { kPause = 1, kTimePos, kDuration, kEofReached, kVolume };

constexpr int kSliderSteps = 1000;

int64_t IntProperty(mpv_handle* h, const char* name) {
    int64_t v = 0;
    if (mpv_get_property(h, name, MPV_FORMAT_INT64, &v) < 0) return 0;
    return v;
}

bool HasProperty(mpv_handle* h, const char* name) {
    char* s = mpv_get_property_string(h, name);
    if (!s) return false;
    mpv_free(s);
    return true;
}

}  // namespace

void MoviePlayer::MpvDestroy::operator()(mpv_handle* h) const {
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    mpv_terminate_destroy(h);
}

void MoviePlayer::RenderFree::operator()(mpv_render_context* c) const {
    mpv_render_context_set_update_callback(c, nullptr, nullptr);
    mpv_render_context_free(c);
}

MoviePlayer::MoviePlayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);

    mBar = new QWidget(this);
    // The player paints only the picture area itself (it is opaque), so the
    // bar must paint its own background or stale pixels show between buttons.
    mBar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(mBar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    auto makeButton = [this](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(mBar);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(kControllerHeight - 2, kControllerHeight - 2);
        return b;
    };
    mPlayButton = makeButton(QStyle::SP_MediaPlay, tr("Play"));
    mBackButton = makeButton(QStyle::SP_MediaSeekBackward, tr("Step back"));
    mForwardButton = makeButton(QStyle::SP_MediaSeekForward, tr("Step forward"));
    mPositionSlider = new QSlider(Qt::Horizontal, mBar);
    mPositionSlider->setRange(0, kSliderSteps);
    mPositionSlider->setFocusPolicy(Qt::NoFocus);
    mPositionSlider->setMinimumWidth(0);
    mSpeaker = makeButton(QStyle::SP_MediaVolume, tr("Mute"));
    mSpeaker->setCheckable(true);
    mVolumeSlider = new QSlider(Qt::Horizontal, mBar);
    mVolumeSlider->setRange(0, 100);
    mVolumeSlider->setValue(mVolume);
    mVolumeSlider->setFixedWidth(40);
    mVolumeSlider->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mPlayButton);
    layout->addWidget(mBackButton);
    layout->addWidget(mForwardButton);
    layout->addWidget(mPositionSlider, 1);
    layout->addWidget(mSpeaker);
    layout->addWidget(mVolumeSlider);

    connect(mPlayButton, &QToolButton::clicked, this, [this] { mPlaying ? Stop() : Play(); });
    connect(mBackButton, &QToolButton::clicked, this, &MoviePlayer::StepBackward);
    connect(mForwardButton, &QToolButton::clicked, this, &MoviePlayer::StepForward);
    connect(mPositionSlider, &QSlider::sliderMoved, this, [this](int value) {
        if (!mHasMovie || mDuration <= 0) return;
        const QByteArray to = QByteArray::number(mDuration * value / kSliderSteps, 'f', 3);
        const char* args[] = {"seek", to.constData(), "absolute+exact", nullptr};
        Command(args);
    });
    connect(mSpeaker, &QToolButton::toggled, this, [this](bool muted) {
        if (!mMpv) return;
        int flag = muted ? 1 : 0;
        mpv_set_property_async(mMpv.get(), 0, "mute", MPV_FORMAT_FLAG, &flag);
        mSpeaker->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });
    connect(mVolumeSlider, &QSlider::valueChanged, this, &MoviePlayer::SetVolume);
    UpdateController();
}

MoviePlayer::~MoviePlayer() {
    mRender.reset();
    mMpv.reset();
}

bool MoviePlayer::EnsureCore() {
    if (mMpv) return true;
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) return false;
    mMpv.reset(h);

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
        if (mpv_set_option_string(h, o.name, o.value) < 0 && std::strcmp(o.name, "vo") == 0) {
            mMpv.reset();
            return false;
        }
    }
    // The demuxer may read the file alone: no protocol but file for anything
    // it opens itself (an SDP description would open sockets), and only real
    // containers (no playlists, concatenations or references).
    {
        char protocolKey[] = "protocol_whitelist", formatKey[] = "format_whitelist";
        char* keys[] = {protocolKey, formatKey};
        mpv_node values[2] = {};
        values[0].format = values[1].format = MPV_FORMAT_STRING;
        values[0].u.string = const_cast<char*>(kMediaProtocolWhitelist);
        values[1].u.string = const_cast<char*>(kMediaFormatWhitelist);
        mpv_node_list list{2, values, keys};
        mpv_node map{};
        map.format = MPV_FORMAT_NODE_MAP;
        map.u.list = &list;
        if (mpv_set_option(h, "demuxer-lavf-o", MPV_FORMAT_NODE, &map) < 0) {
            mMpv.reset();
            return false;
        }
    }
    if (mpv_initialize(h) < 0) {
        mMpv.reset();
        return false;
    }
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* rc = nullptr;
    if (mpv_render_context_create(&rc, h, params) < 0) {
        mMpv.reset();
        return false;
    }
    mRender.reset(rc);
    mpv_render_context_set_update_callback(rc, &MoviePlayer::OnRenderUpdate, this);

    mpv_observe_property(h, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(h, &MoviePlayer::OnWakeup, this);
    return true;
}

// Both callbacks run on mpv's threads: they only queue work for the GUI thread.
void MoviePlayer::OnWakeup(void* self) {
    QMetaObject::invokeMethod(static_cast<MoviePlayer*>(self), "ProcessEvents", Qt::QueuedConnection);
}

void MoviePlayer::OnRenderUpdate(void* self) {
    QMetaObject::invokeMethod(static_cast<MoviePlayer*>(self), "RenderFrame", Qt::QueuedConnection);
}

bool MoviePlayer::Load(const FolderItem& file, int timeoutMs) {
    return Load(QString::fromStdString(file.NativePath()), timeoutMs);
}

bool MoviePlayer::Load(const QString& path, int timeoutMs) {
    Clear();
    QFileInfo info(path);
    // The exporter's rule: a sound or movie container, nothing that refers
    // to a stream or to other files.
    if (!info.isFile() || !IsPlayableMediaFile(FolderItem(QFile::encodeName(info.absoluteFilePath()).toStdString())) || !EnsureCore())
        return false;
    mpv_handle* h = mMpv.get();

    // An absolute path: mpv never takes it for a URL or a protocol.
    const QByteArray file = info.absoluteFilePath().toUtf8();
    int yes = 1;
    mpv_set_property(h, "pause", MPV_FORMAT_FLAG, &yes);
    const char* args[] = {"loadfile", file.constData(), "replace", nullptr};
    const uint64_t loadReply = 0x10ad;
    if (mpv_command_async(h, loadReply, args) < 0) return false;

    QElapsedTimer clock;
    clock.start();
    int64_t entry = -1;
    bool loaded = false;
    bool failed = false;
    bool hasVideo = false;
    bool videoReady = false;
    while (!failed && !(loaded && (!hasVideo || videoReady))) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) break;
        mpv_event* ev = mpv_wait_event(h, std::min<qint64>(left, 50) / 1000.0);
        RenderFrame();  // the core may be waiting for a frame to be taken
        if (ev->event_id == MPV_EVENT_NONE) continue;
        switch (ev->event_id) {
        case MPV_EVENT_COMMAND_REPLY:
            if (ev->reply_userdata == loadReply && ev->error < 0) failed = true;
            break;
        case MPV_EVENT_START_FILE:
            entry = static_cast<mpv_event_start_file*>(ev->data)->playlist_entry_id;
            break;
        case MPV_EVENT_END_FILE:
            if (static_cast<mpv_event_end_file*>(ev->data)->playlist_entry_id == entry) failed = true;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (entry >= 0) {
                loaded = true;
                hasVideo = HasProperty(h, "current-tracks/video/id");
            }
            break;
        case MPV_EVENT_VIDEO_RECONFIG:
            if (loaded) videoReady = IntProperty(h, "dwidth") > 0;
            break;
        default:
            break;
        }
        HandleEvent(*ev);
    }
    if (!loaded || failed) {
        const char* stop[] = {"stop", nullptr};
        Command(stop);
        return false;
    }
    if (hasVideo) {
        // The displayed size (aspect ratio applied); the container's size when
        // no frame was decoded in time.
        mNaturalWidth = static_cast<int>(IntProperty(h, "dwidth"));
        mNaturalHeight = static_cast<int>(IntProperty(h, "dheight"));
        if (mNaturalWidth <= 0 || mNaturalHeight <= 0) {
            mNaturalWidth = static_cast<int>(IntProperty(h, "width"));
            mNaturalHeight = static_cast<int>(IntProperty(h, "height"));
        }
        mNaturalWidth = std::clamp(mNaturalWidth, 0, 16384);
        mNaturalHeight = std::clamp(mNaturalHeight, 0, 16384);
    }
    mHasMovie = true;
    mEnded = false;
    resize(mNaturalWidth > 0 ? mNaturalWidth : width(), mNaturalHeight + kControllerHeight);
    UpdateController();
    update();
    return true;
}

void MoviePlayer::Clear() {
    if (mMpv && mHasMovie) {
        Stop();
        const char* stop[] = {"stop", nullptr};
        Command(stop);
    }
    mHasMovie = false;
    mNaturalWidth = mNaturalHeight = 0;
    mPosition = mDuration = 0;
    mEnded = false;
    mFrame = QImage();
    SetPlaying(false);
    UpdateController();
    update();
}

void MoviePlayer::Play() {
    if (!mHasMovie || !mMpv) return;
    if (mEnded) {
        const char* args[] = {"seek", "0", "absolute+exact", nullptr};
        Command(args);
        mEnded = false;
    }
    int no = 0;
    mpv_set_property(mMpv.get(), "pause", MPV_FORMAT_FLAG, &no);
    SetPlaying(true);
}

void MoviePlayer::Stop() {
    if (!mMpv) return;
    int yes = 1;
    mpv_set_property(mMpv.get(), "pause", MPV_FORMAT_FLAG, &yes);
    SetPlaying(false);
}

void MoviePlayer::StepForward() {
    if (!mHasMovie) return;
    if (mNaturalWidth > 0 && mNaturalHeight > 0) {
        const char* args[] = {"frame-step", nullptr};
        Command(args);
    } else {
        const char* args[] = {"seek", "1", "relative+exact", nullptr};
        Command(args);
        Stop();
    }
    SetPlaying(false);
}

void MoviePlayer::StepBackward() {
    if (!mHasMovie) return;
    mEnded = false;
    if (mNaturalWidth > 0 && mNaturalHeight > 0) {
        const char* args[] = {"frame-back-step", nullptr};
        Command(args);
    } else {
        const char* args[] = {"seek", "-1", "relative+exact", nullptr};
        Command(args);
        Stop();
    }
    SetPlaying(false);
}

void MoviePlayer::SetVolume(int volume) {
    mVolume = std::clamp(volume, 0, 100);
    if (mVolumeSlider->value() != mVolume) mVolumeSlider->setValue(mVolume);
    if (!mMpv) return;
    double v = mVolume;
    mpv_set_property_async(mMpv.get(), 0, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MoviePlayer::Command(const char* const* args) {
    if (mMpv) mpv_command_async(mMpv.get(), 0, const_cast<const char**>(args));
}

void MoviePlayer::ProcessEvents() {
    while (mMpv) {
        mpv_event* ev = mpv_wait_event(mMpv.get(), 0);
        if (ev->event_id == MPV_EVENT_NONE) break;
        HandleEvent(*ev);
    }
}

void MoviePlayer::HandleEvent(const mpv_event& ev) {
    if (ev.event_id != MPV_EVENT_PROPERTY_CHANGE) return;
    const auto* prop = static_cast<const mpv_event_property*>(ev.data);
    const bool has = prop->data != nullptr;
    switch (ev.reply_userdata) {
    case kPause:
        if (has && prop->format == MPV_FORMAT_FLAG) SetPlaying(*static_cast<int*>(prop->data) == 0);
        break;
    case kTimePos:
        mPosition = has && prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0.0;
        UpdateController();
        break;
    case kDuration:
        mDuration = has && prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0.0;
        UpdateController();
        break;
    case kEofReached:
        if (has && prop->format == MPV_FORMAT_FLAG && *static_cast<int*>(prop->data) && mHasMovie) {
            mEnded = true;
            // The last position update may still be on its way.
            if (mDuration > 0) mPosition = mDuration;
            SetPlaying(false);
            UpdateController();
            emit MovieEnded();
        }
        break;
    case kVolume:
        if (has && prop->format == MPV_FORMAT_DOUBLE) {
            mVolume = std::clamp(static_cast<int>(*static_cast<double*>(prop->data) + 0.5), 0, 100);
            const QSignalBlocker block(mVolumeSlider);
            mVolumeSlider->setValue(mVolume);
        }
        break;
    default:
        break;
    }
}

void MoviePlayer::SetPlaying(bool playing) {
    if (playing == mPlaying) return;
    mPlaying = playing;
    mPlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    mPlayButton->setToolTip(playing ? tr("Pause") : tr("Play"));
    emit PlayingChanged(playing);
}

void MoviePlayer::UpdateController() {
    for (QWidget* w : {static_cast<QWidget*>(mPlayButton), static_cast<QWidget*>(mBackButton),
                       static_cast<QWidget*>(mForwardButton), static_cast<QWidget*>(mPositionSlider)})
        w->setEnabled(mHasMovie);
    if (!mPositionSlider->isSliderDown()) {
        const QSignalBlocker block(mPositionSlider);
        mPositionSlider->setValue(mDuration > 0 ? static_cast<int>(kSliderSteps * mPosition / mDuration) : 0);
    }
}

QRect MoviePlayer::VideoRect() const {
    return QRect(0, 0, width(), std::max(0, height() - kControllerHeight));
}

void MoviePlayer::RenderFrame() {
    if (!mRender) return;
    // Always take a new frame, even with nothing to show it in: the core
    // waits for it before it goes on.
    if (mpv_render_context_update(mRender.get()) & MPV_RENDER_UPDATE_FRAME) Draw();
}

void MoviePlayer::Draw() {
    if (!mRender) return;
    const QRect area = VideoRect();
    QSize size(std::max(1, area.width()), std::max(1, area.height()));
    if (mFrame.size() != size) mFrame = QImage(size, QImage::Format_RGBX8888);
    if (mFrame.isNull()) return;
    int renderSize[2] = {size.width(), size.height()};
    size_t stride = static_cast<size_t>(mFrame.bytesPerLine());
    // RGBX8888 is bytes R, G, B, X in memory whatever the byte order.
    char format[] = {'r', 'g', 'b', '0', 0};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, renderSize},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, mFrame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(mRender.get(), params) < 0) return;
    update(area);
    emit FrameRendered();
}

void MoviePlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = VideoRect();
    if (area.isEmpty()) return;
    if (!mFrame.isNull() && mNaturalWidth > 0 && mNaturalHeight > 0)
        p.drawImage(area, mFrame);
    else
        p.fillRect(area, Qt::black);
}

void MoviePlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mBar->setGeometry(0, std::max(0, height() - kControllerHeight), width(), kControllerHeight);
    // The current frame again at the new size.
    if (mHasMovie && mNaturalWidth > 0 && mNaturalHeight > 0 && !mFrame.isNull()) Draw();
}
