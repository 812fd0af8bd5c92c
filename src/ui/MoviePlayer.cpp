/*
 * Plays a sound or movie through a MovieEngine from the media module. Load opens the file and
 * waits for it synchronously. After that, the engine's callbacks queue ProcessEvents and
 * RenderFrame onto the GUI thread. Property changes, tagged with the Observed ids, go through
 * HandleEvent into mPlaying, mPosition, mDuration, mEnded and mVolume, and UpdateController
 * mirrors them in the controller bar. Frames are rendered into mFrame at the size of the area
 * above the bar, which takes the bottom kControllerHeight rows. Commands are sent asynchronously,
 * and only the load reply is looked at.
 */
#include "ui/MoviePlayer.h"

#include "kit/MediaModule.h"
#include "kit/MovieFileProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>


namespace {

// These ids come back in ev.reply of property changes. They start at 1 because Command sends plain
// commands with reply id 0.
enum Observed : uint64_t { kPause = 1, kTimePos, kDuration, kEofReached, kVolume };

// Slider positions are thousandths of the duration: 30 s of 120 s gives 250.
constexpr int kSliderSteps = 1000;

}  // namespace

MoviePlayer::MoviePlayer(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole video area itself, and the bar fills its own background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The controller bar is built when the player is first shown or given a
// file: its icons are looked up in the icon theme, which is slow, and a
// window's player stays hidden until a sound or movie is chosen.
void MoviePlayer::BuildController() {
    if (mBar) return;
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
    // valueChanged is connected only further down, so this initial value does not call SetVolume.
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
    // sliderMoved fires only while the user drags. A duration of 120 with value 250 seeks to
    // "30.000". UpdateController leaves the slider alone while it is held.
    connect(mPositionSlider, &QSlider::sliderMoved, this, [this](int value) {
        if (!mHasMovie || mDuration <= 0) return;
        const QByteArray to = QByteArray::number(mDuration * value / kSliderSteps, 'f', 3);
        const char* args[] = {"seek", to.constData(), "absolute+exact", nullptr};
        Command(args);
    });
    connect(mSpeaker, &QToolButton::toggled, this, [this](bool muted) {
        if (!mEngine) return;
        mEngine->SetFlag("mute", muted, true);
        mSpeaker->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });
    // HandleEvent sets this slider under a QSignalBlocker, so a volume reported by the engine is
    // not sent back to it.
    connect(mVolumeSlider, &QSlider::valueChanged, this, &MoviePlayer::SetVolume);
    mBar->setGeometry(0, std::max(0, height() - kControllerHeight), width(), kControllerHeight);
    mBar->show();
    ShowPlaying();
    UpdateController();
}

// Clearing the callbacks first stops the engine's threads from queuing calls to this widget before
// the engine is released.
MoviePlayer::~MoviePlayer() {
    if (mEngine) mEngine->SetCallbacks(nullptr, nullptr, nullptr);
    mEngine.reset();
}

bool MoviePlayer::MediaAvailable() { return MediaModule::Backend() != nullptr; }

// The engine is created on first need and kept. The callbacks receive this widget as their user
// data.
bool MoviePlayer::EnsureCore() {
    if (mEngine) return true;
    MediaBackend* media = MediaModule::Backend();
    if (!media) return false;
    mEngine = media->CreateMovieEngine();
    if (!mEngine) return false;
    mEngine->Observe(kPause, "pause", true);
    mEngine->Observe(kTimePos, "time-pos", false);
    mEngine->Observe(kDuration, "duration", false);
    mEngine->Observe(kEofReached, "eof-reached", true);
    mEngine->Observe(kVolume, "volume", false);
    mEngine->SetCallbacks(&MoviePlayer::OnWakeup, &MoviePlayer::OnRenderUpdate, this);
    return true;
}

// Both callbacks run on the engine's threads: they only queue work for the GUI thread.
void MoviePlayer::OnWakeup(void* self) {
    // Invoking by name needs ProcessEvents, and RenderFrame below, to be registered in the
    // meta-object as slots or invokables.
    QMetaObject::invokeMethod(static_cast<MoviePlayer*>(self), "ProcessEvents", Qt::QueuedConnection);
}

void MoviePlayer::OnRenderUpdate(void* self) {
    QMetaObject::invokeMethod(static_cast<MoviePlayer*>(self), "RenderFrame", Qt::QueuedConnection);
}

bool MoviePlayer::Load(const FolderItem& file, int timeoutMs) {
    return Load(QString::fromStdString(file.NativePath()), timeoutMs);
}

// The controller exists before Clear and the load, so UpdateController can reflect the outcome.
bool MoviePlayer::Load(const QString& path, int timeoutMs) {
    BuildController();
    Clear();
    QFileInfo info(path);
    // The exporter's rule: a sound or movie container, nothing that refers
    // to a stream or to other files.
    if (!info.isFile() || !IsPlayableMediaFile(FolderItem(QFile::encodeName(info.absoluteFilePath()).toStdString())) ||
        !EnsureCore())
        return false;
    MovieEngine& engine = *mEngine;
    using Kind = MovieEngine::EventKind;

    // An absolute path: the core never takes it for a URL or a protocol.
    const QByteArray file = info.absoluteFilePath().toUtf8();
    // The engine is paused before loading, so the file opens stopped.
    engine.SetFlag("pause", true, false);
    const char* args[] = {"loadfile", file.constData(), "replace", nullptr};
    // A reply id distinct from the Observed ids and from the 0 that Command uses.
    const uint64_t loadReply = 0x10ad;
    if (!engine.CommandAsync(args, loadReply)) return false;

    QElapsedTimer clock;
    clock.start();
    int64_t entry = -1;
    bool loaded = false;
    bool failed = false;
    bool hasVideo = false;
    bool videoReady = false;
    // Waits until the load fails, or until the file is loaded and either has no video or has its
    // first video size, in slices of at most 50 ms until timeoutMs runs out.
    while (!failed && !(loaded && (!hasVideo || videoReady))) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) break;
        const MovieEngine::Event ev = engine.WaitEvent(std::min<qint64>(left, 50) / 1000.0);
        RenderFrame();  // the core may be waiting for a frame to be taken
        switch (ev.kind) {
        case Kind::None:
            continue;
        case Kind::CommandReply:
            if (ev.reply == loadReply && ev.error < 0) failed = true;
            break;
        case Kind::StartFile:
            // Only the entry started by this load counts: its EndFile means failure, and
            // FileLoaded is taken only after it has started.
            entry = ev.entry;
            break;
        case Kind::EndFile:
            if (ev.entry == entry) failed = true;
            break;
        case Kind::FileLoaded:
            if (entry >= 0) {
                loaded = true;
                hasVideo = engine.HasProperty("current-tracks/video/id");
            }
            break;
        case Kind::VideoReconfig:
            if (loaded) videoReady = engine.IntProperty("dwidth") > 0;
            break;
        default:
            break;
        }
        // Every event also goes through HandleEvent, so pause, duration and volume are already
        // recorded when Load returns.
        HandleEvent(ev);
    }
    // A timeout before FileLoaded stops the engine and reports failure. Loaded video whose size
    // never arrived continues with the container's size.
    if (!loaded || failed) {
        const char* stop[] = {"stop", nullptr};
        Command(stop);
        return false;
    }
    if (hasVideo) {
        // The displayed size (aspect ratio applied); the container's size when
        // no frame was decoded in time.
        mNaturalWidth = static_cast<int>(engine.IntProperty("dwidth"));
        mNaturalHeight = static_cast<int>(engine.IntProperty("dheight"));
        if (mNaturalWidth <= 0 || mNaturalHeight <= 0) {
            mNaturalWidth = static_cast<int>(engine.IntProperty("width"));
            mNaturalHeight = static_cast<int>(engine.IntProperty("height"));
        }
        mNaturalWidth = std::clamp(mNaturalWidth, 0, 16384);
        mNaturalHeight = std::clamp(mNaturalHeight, 0, 16384);
    }
    mHasMovie = true;
    mEnded = false;
    // With video, the widget becomes the natural size plus the bar. Sound alone keeps the width
    // and leaves only the bar's height.
    resize(mNaturalWidth > 0 ? mNaturalWidth : width(), mNaturalHeight + kControllerHeight);
    UpdateController();
    update();
    return true;
}

void MoviePlayer::Clear() {
    if (mEngine && mHasMovie) {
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
    if (!mHasMovie || !mEngine) return;
    // Playing after the end starts again from 0.
    if (mEnded) {
        const char* args[] = {"seek", "0", "absolute+exact", nullptr};
        Command(args);
        mEnded = false;
    }
    mEngine->SetFlag("pause", false, false);
    SetPlaying(true);
}

void MoviePlayer::Stop() {
    if (!mEngine) return;
    mEngine->SetFlag("pause", true, false);
    SetPlaying(false);
}

// With video, the engine steps one frame. Sound alone seeks one second ahead and pauses.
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

// The value is clamped, so 130 becomes 100. The slider is set only when it differs, which ends the
// round trip through its valueChanged.
void MoviePlayer::SetVolume(int volume) {
    mVolume = std::clamp(volume, 0, 100);
    if (mVolumeSlider && mVolumeSlider->value() != mVolume) mVolumeSlider->setValue(mVolume);
    if (!mEngine) return;
    mEngine->SetNumber("volume", mVolume, true);
}

void MoviePlayer::Command(const char* const* args) {
    if (mEngine) mEngine->CommandAsync(args, 0);
}

void MoviePlayer::ProcessEvents() {
    while (mEngine) {
        const MovieEngine::Event ev = mEngine->WaitEvent(0);
        if (ev.kind == MovieEngine::EventKind::None) break;
        HandleEvent(ev);
    }
}

// ev.has false means the property has no value now, and position and duration then fall back to 0.
void MoviePlayer::HandleEvent(const MovieEngine::Event& ev) {
    if (ev.kind != MovieEngine::EventKind::PropertyChange) return;
    switch (ev.reply) {
    case kPause:
        // A pause value of 0 means playing.
        if (ev.has) SetPlaying(ev.value == 0);
        break;
    case kTimePos:
        mPosition = ev.has ? ev.value : 0.0;
        UpdateController();
        break;
    case kDuration:
        mDuration = ev.has ? ev.value : 0.0;
        UpdateController();
        break;
    case kEofReached:
        // The end counts only while a movie is loaded, so a cleared player emits no MovieEnded.
        if (ev.has && ev.value != 0 && mHasMovie) {
            mEnded = true;
            // The last position update may still be on its way.
            if (mDuration > 0) mPosition = mDuration;
            SetPlaying(false);
            UpdateController();
            emit MovieEnded();
        }
        break;
    case kVolume:
        if (ev.has) {
            // Rounded to the nearest whole: 49.6 gives 50.
            mVolume = std::clamp(static_cast<int>(ev.value + 0.5), 0, 100);
            if (mVolumeSlider) {
                const QSignalBlocker block(mVolumeSlider);
                mVolumeSlider->setValue(mVolume);
            }
        }
        break;
    default:
        break;
    }
}

void MoviePlayer::SetPlaying(bool playing) {
    // PlayingChanged is emitted only on an actual change.
    if (playing == mPlaying) return;
    mPlaying = playing;
    ShowPlaying();
    emit PlayingChanged(playing);
}

void MoviePlayer::ShowPlaying() {
    if (!mPlayButton) return;
    mPlayButton->setIcon(style()->standardIcon(mPlaying ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    mPlayButton->setToolTip(mPlaying ? tr("Pause") : tr("Play"));
}

void MoviePlayer::UpdateController() {
    if (!mBar) return;
    // The speaker and the volume slider stay enabled without a movie.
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

// Also called from Load's wait loop, where no callback has run yet.
void MoviePlayer::RenderFrame() {
    if (!mEngine) return;
    // Always take a new frame, even with nothing to show it in: the core
    // waits for it before it goes on.
    if (mEngine->FrameWaiting()) Draw();
}

void MoviePlayer::Draw() {
    if (!mEngine) return;
    const QRect area = VideoRect();
    // At least 1 x 1, so Render always gets a buffer even when the player is no taller than the
    // bar.
    QSize size(std::max(1, area.width()), std::max(1, area.height()));
    // The frame buffer is reallocated only when the video area's size changes.
    if (mFrame.size() != size) mFrame = QImage(size, QImage::Format_RGBX8888);
    if (mFrame.isNull()) return;
    // RGBX8888 is bytes R, G, B, X in memory whatever the byte order.
    if (!mEngine->Render(size.width(), size.height(), static_cast<size_t>(mFrame.bytesPerLine()), mFrame.bits()))
        return;
    update(area);
    emit FrameRendered();
}

void MoviePlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = VideoRect();
    if (area.isEmpty()) return;
    // The frame is scaled into the area. Sound alone, or video with no frame yet, shows black.
    if (!mFrame.isNull() && mNaturalWidth > 0 && mNaturalHeight > 0)
        p.drawImage(area, mFrame);
    else
        p.fillRect(area, Qt::black);
}

void MoviePlayer::showEvent(QShowEvent* event) {
    BuildController();
    QWidget::showEvent(event);
}

void MoviePlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the bar on the bottom rows. The current frame is then rendered again at the new size.
    if (mBar) mBar->setGeometry(0, std::max(0, height() - kControllerHeight), width(), kControllerHeight);
    // The current frame again at the new size.
    if (mHasMovie && mNaturalWidth > 0 && mNaturalHeight > 0 && !mFrame.isNull()) Draw();
}
