/*
 * Tests MoviePlayer against media files generated once per suite in a private temporary folder.
 * The tests cover natural size and self-sizing, sound without a picture, and playback start, stop
 * and end. They also cover rejection of broken files and of text files that describe streams or
 * list other files, clearing, the decoded picture, and painting of the controller bar. OwnSockets
 * and OwnUdpSockets read /proc to check that loading opened no network socket.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TestMedia.h"
#include "UiTestApp.h"
#include "platform/PrivateTemp.h"
#include "ui/MoviePlayer.h"

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
    // Runs once for all tests. The spec fields are, in order: format, audio encoder, video
    // encoder, width, height, frames, seconds, sample rate and channels. So clip.avi is five
    // silent 80 x 60 frames, sound.wav is 0.6 s mono, and sound.caf is 0.5 s stereo at 22050 Hz.
    static void SetUpTestSuite() {
        UiTestApp();
        sDir = PrivateTemp::MakeUniqueFolder("player-test");
        ASSERT_TRUE(sDir);
        std::string error;
        // 64 x 48 mpeg4 with two seconds of sound, and the same size in mjpeg.
        ASSERT_TRUE(WriteTestMedia(sDir->Child("movie.mp4")->NativePath(),
                                   {"mp4", "aac", "mpeg4", 64, 48, 10, 1.0, 44100, 1}, &error)) << error;
        ASSERT_TRUE(WriteTestMedia(sDir->Child("clip.avi")->NativePath(),
                                   {"avi", "", "mjpeg", 80, 60, 5, 0, 44100, 1}, &error)) << error;
        ASSERT_TRUE(WriteTestMedia(sDir->Child("sound.wav")->NativePath(),
                                   {"wav", "pcm_s16le", "", 64, 48, 0, 0.6, 44100, 1}, &error)) << error;
        ASSERT_TRUE(WriteTestMedia(sDir->Child("sound.caf")->NativePath(),
                                   {"caf", "pcm_s16be", "", 64, 48, 0, 0.5, 22050, 2}, &error)) << error;
        // 3000 bytes of 0x01: a file named like a movie that holds none.
        ASSERT_TRUE(sDir->Child("junk.mp4")->WriteAll(std::string(3000, '\x01')));
    }
    static void TearDownTestSuite() {
        if (sDir) sDir->DeleteTree();
    }
    static FolderItemPtr File(const char* name) { return sDir->Child(name); }

    static FolderItemPtr sDir;
};

FolderItemPtr MoviePlayerTest::sDir;

// Inodes of the sockets this process holds.
std::set<std::string> OwnSockets() {
    // Each socket descriptor links to "socket:[N]". The substring drops the 8-character prefix and
    // the closing bracket, leaving the inode N.
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// How many UDP sockets (bound or joined) this process holds.
int OwnUdpSockets() {
    // The /proc/self/net tables list every UDP socket of the network namespace, so a row counts
    // only when its inode, the tenth field, belongs to this process. After the inner loop, field
    // holds the tenth field, or the last one read on a short line.
    const std::set<std::string> own = OwnSockets();
    int n = 0;
    for (const char* table : {"/proc/self/net/udp", "/proc/self/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // headings
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 10 && fields >> field; ++i) {}
            if (own.count(field)) ++n;
        }
    }
    return n;
}


TEST_F(MoviePlayerTest, MovieReportsItsNaturalSizeAndSizesItself) {
    MoviePlayer player;
    player.resize(368, 520);
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    EXPECT_TRUE(player.HasMovie());
    EXPECT_EQ(player.NaturalWidth(), 64);
    EXPECT_EQ(player.NaturalHeight(), 48);
    // Given a 368 x 520 size, the player shrinks to the picture plus its controller bar.
    EXPECT_EQ(player.size(), QSize(64, 48 + MoviePlayer::kControllerHeight));

    ASSERT_TRUE(player.Load(*File("clip.avi")));
    EXPECT_EQ(player.NaturalWidth(), 80);
    EXPECT_EQ(player.NaturalHeight(), 60);
    EXPECT_EQ(player.size(), QSize(80, 60 + MoviePlayer::kControllerHeight));
}

TEST_F(MoviePlayerTest, SoundHasNoPictureSize) {
    for (const char* name : {"sound.wav", "sound.caf"}) {
        SCOPED_TRACE(name);
        MoviePlayer player;
        player.resize(368, 520);
        ASSERT_TRUE(player.Load(*File(name)));
        EXPECT_TRUE(player.HasMovie());
        EXPECT_EQ(player.NaturalWidth(), 0);
        EXPECT_EQ(player.NaturalHeight(), 0);
        // Sound keeps the width the player was given, and only the bar's height remains.
        EXPECT_EQ(player.size(), QSize(368, MoviePlayer::kControllerHeight));
    }
}

TEST_F(MoviePlayerTest, DoesNotPlayByItself) {
    MoviePlayer player;
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    EXPECT_FALSE(player.IsPlaying());
    Pump(400);
    EXPECT_FALSE(player.IsPlaying());
    // Four hundred milliseconds of events run without moving the position.
    EXPECT_LT(player.Position(), 0.05);
}

TEST_F(MoviePlayerTest, PlayThenStop) {
    MoviePlayer player;
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return player.Position() > 0.1; }));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // The first pump lets the stop settle before the position is sampled. The position must then
    // stay exactly put for another 300 ms.
    Pump(100);
    const double stoppedAt = player.Position();
    Pump(300);
    EXPECT_DOUBLE_EQ(player.Position(), stoppedAt);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MoviePlayerTest, StopsAtTheEndAndDoesNotLoop) {
    MoviePlayer player;
    ASSERT_TRUE(player.Load(*File("sound.wav")));
    bool ended = false;
    QObject::connect(&player, &MoviePlayer::MovieEnded, [&] { ended = true; });
    player.Play();
    // sound.wav lasts 0.6 s, so the end should arrive well within 8 s with a final position above
    // 0.4. After that the position stays put, showing there is no loop.
    ASSERT_TRUE(WaitFor([&] { return ended; }, 8000));
    EXPECT_FALSE(player.IsPlaying());
    const double endPos = player.Position();
    EXPECT_GT(endPos, 0.4);
    Pump(400);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Position(), endPos);

    // Playing again starts from the beginning.
    player.Play();
    EXPECT_TRUE(WaitFor([&] { return player.Position() < endPos; }));
    player.Stop();
}

// Starts from a good movie so that each failed load must also clear what was loaded before, and
// Play with no movie must do nothing.
TEST_F(MoviePlayerTest, FilesThatCannotPlayLeaveNoMovie) {
    MoviePlayer player;
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    for (const char* name : {"missing.mp4", "junk.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(player.Load(*File(name)));
        EXPECT_FALSE(player.HasMovie());
        EXPECT_EQ(player.NaturalWidth(), 0);
        EXPECT_EQ(player.NaturalHeight(), 0);
        player.Play();
        EXPECT_FALSE(player.IsPlaying());
    }
    // The player recovers for the next good file.
    EXPECT_TRUE(player.Load(*File("movie.mp4")));
    EXPECT_EQ(player.NaturalWidth(), 64);
}

// Files that name a network stream or other files are no movies: the player
// opens nothing but the file itself. Only loopback addresses appear here.
TEST_F(MoviePlayerTest, DescriptionsAndListsAreNotPlayable) {
    const std::string wav = File("sound.wav")->NativePath();
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        {"tap.caf", "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=tap\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                    "m=audio 5004 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"},
        // Sync bytes of an MPEG transport stream at 0 and 188 pass the look at
        // the first bytes; the media library must still refuse the description.
        {"sync.caf", "G" + std::string(186, ' ') + "\nG\r\nv=0\r\nc=IN IP4 127.0.0.1\r\nm=audio 5004 RTP/AVP 0\r\n"},
        {"list.mp3", "ffconcat version 1.0\nfile 'sound.wav'\n"},
        {"list.m4a", "#EXTM3U\n#EXTINF:1,\n" + wav + "\n"},
        {"ref.mp4", "[Reference]\nRef1=" + wav + "\n"},
    };
    MoviePlayer player;
    // Each text file carries a media extension, so its name alone does not reject it. After each
    // load the process must hold no UDP socket, which opening the loopback RTP address would have
    // left.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(File(c.name)->WriteAll(c.bytes));
        EXPECT_FALSE(player.Load(*File(c.name), 1500));
        EXPECT_FALSE(player.HasMovie());
        EXPECT_EQ(OwnUdpSockets(), 0);
    }
}

TEST_F(MoviePlayerTest, ClearTakesTheMovieAway) {
    MoviePlayer player;
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    player.Play();
    player.Clear();
    EXPECT_FALSE(player.HasMovie());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.NaturalWidth(), 0);
}

TEST_F(MoviePlayerTest, RendersTheMoviesPicture) {
    MoviePlayer player;
    player.show();
    ASSERT_TRUE(player.Load(*File("movie.mp4")));
    ASSERT_TRUE(WaitFor([&] { return !player.Frame().isNull(); }));
    const QImage frame = player.Frame();
    EXPECT_EQ(frame.size(), QSize(64, 48));
    // The generated picture is a grey gradient, brighter to the right.
    const QColor left = frame.pixelColor(4, 24), right = frame.pixelColor(56, 24);
    // In frame 0 of the generated movie, luma at (4, 24) is 40 and at (56, 24) is 248, with
    // neutral chroma. The right side is therefore far brighter with nearly equal channels, and the
    // margins allow for the codec.
    EXPECT_GT(right.green(), left.green() + 50);
    EXPECT_NEAR(right.red(), right.green(), 12);
    EXPECT_NEAR(right.blue(), right.green(), 12);
    QImage shown = player.grab().toImage();
    EXPECT_EQ(shown.size(), player.size());
}

TEST_F(MoviePlayerTest, PaintsEveryPixelOfItsControllerBar) {
    // The player claims to paint all of itself, so whatever lay under the bar
    // before (the picture view's checkerboard, an earlier player) must not
    // show through between the bar's buttons.
    MoviePlayer player;
    player.resize(160, 40);
    ASSERT_TRUE(player.Load(*File("sound.wav")));
    const QColor stale(255, 0, 255);
    QImage target(player.size(), QImage::Format_RGB32);
    target.fill(stale);
    // Rendering onto a magenta fill shows which pixels the player leaves unpainted. Any magenta
    // left in the bottom kControllerHeight rows means the bar lets the background through.
    player.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    int staleInBar = 0;
    for (int y = player.height() - MoviePlayer::kControllerHeight; y < player.height(); ++y)
        for (int x = 0; x < player.width(); ++x)
            if (target.pixelColor(x, y) == stale) ++staleInBar;
    EXPECT_EQ(staleInBar, 0);
}

}  // namespace
