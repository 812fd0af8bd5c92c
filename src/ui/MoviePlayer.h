// The movie player control: shows a sound or movie file with a controller bar
// (play/pause, step back and forward, position, volume) beneath the picture.
// It sizes itself to the movie's natural size plus the bar, never starts
// playing by itself and never loops. Playback runs in the media module
// (loaded when the first file is given); frames are drawn by its software
// renderer into an image, so the control works on any Qt platform, offscreen
// included.
#pragma once

#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>

#include "kit/MediaBackend.h"
#include "platform/FolderItem.h"

class QSlider;
class QToolButton;

class MoviePlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControllerHeight = 24;

    explicit MoviePlayer(QWidget* parent = nullptr);
    ~MoviePlayer() override;

    // Opens file as the player's movie, paused at its start, and waits (at
    // most timeoutMs) until its natural size is known. On success the control
    // takes the natural width (a sound keeps its width) and the natural
    // height plus the controller bar. False when the file cannot be played
    // (or the media module is missing: see MediaAvailable); the player then
    // holds no movie.
    bool Load(const FolderItem& file, int timeoutMs = 3000);
    bool Load(const QString& path, int timeoutMs = 3000);
    // Stops and takes the movie away.
    void Clear();
    bool HasMovie() const { return mHasMovie; }
    // Whether the media module can be loaded (loads it).
    static bool MediaAvailable();

    // The movie's own picture size; 0 x 0 for a sound (or with no movie).
    int NaturalWidth() const { return mNaturalWidth; }
    int NaturalHeight() const { return mNaturalHeight; }

    void Play();   // from the start again when the movie has ended
    void Stop();   // pauses where it is
    bool IsPlaying() const { return mPlaying; }
    void StepForward();
    void StepBackward();

    double Position() const { return mPosition; }  // seconds
    double Duration() const { return mDuration; }  // seconds, 0 when unknown
    int Volume() const { return mVolume; }         // 0 to 100
    void SetVolume(int volume);

    // The last frame drawn by the renderer (null before the first).
    QImage Frame() const { return mFrame; }

signals:
    void PlayingChanged(bool playing);
    void FrameRendered();
    void MovieEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void ProcessEvents();
    void RenderFrame();

private:
    void BuildController();
    void ShowPlaying();
    bool EnsureCore();
    void HandleEvent(const MovieEngine::Event& event);
    void SetPlaying(bool playing);
    void UpdateController();
    QRect VideoRect() const;
    void Draw();
    void Command(const char* const* args);
    static void OnWakeup(void* self);
    static void OnRenderUpdate(void* self);

    std::unique_ptr<MovieEngine> mEngine;

    bool mHasMovie = false;
    int mNaturalWidth = 0;
    int mNaturalHeight = 0;
    bool mPlaying = false;
    bool mEnded = false;
    double mPosition = 0;
    double mDuration = 0;
    int mVolume = 100;
    QImage mFrame;

    QWidget* mBar = nullptr;
    QToolButton* mPlayButton = nullptr;
    QToolButton* mBackButton = nullptr;
    QToolButton* mForwardButton = nullptr;
    QSlider* mPositionSlider = nullptr;
    QToolButton* mSpeaker = nullptr;
    QSlider* mVolumeSlider = nullptr;
};
