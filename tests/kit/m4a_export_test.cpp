/*
 * Checks that QTMovieExporterMBS converts audio from many containers and codecs into an AAC .m4a
 * file of the same length. Each test gets a private temp folder, fills it with media made by
 * WriteTestMedia and reads results back with ProbeAudio, which gives duration, codec and sample
 * rate. ConvertMovieToFile works only on an exporter opened with OpenExporter. Other tests check
 * refusal when the media module is switched off and on bad inputs or unusable output folders, and
 * that a failure leaves no new file while keeping an existing one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "TestMedia.h"
#include "kit/MediaModule.h"
#include "kit/QTMovieExporterMBS.h"
#include "platform/PrivateTemp.h"

namespace {

class M4AExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = PrivateTemp::MakeUniqueFolder("m4a-test");
        ASSERT_TRUE(mDir);
    }
    void TearDown() override {
        if (mDir) {
            ::chmod(mDir->NativePath().c_str(), 0700);
            mDir->DeleteTree();
        }
    }
    // Returns nullptr after recording a failure, so callers ASSERT on the result before using it.
    FolderItemPtr Make(const std::string& name, const TestMediaSpec& spec) {
        FolderItemPtr f = mDir->Child(name);
        std::string error;
        if (!WriteTestMedia(f->NativePath(), spec, &error)) {
            ADD_FAILURE() << "cannot generate " << name << ": " << error;
            return nullptr;
        }
        return f;
    }
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; a failed open is recorded and the unopened exporter is still returned.
    static QTMovieExporterMBS OpenedExporter() {
        QTMovieExporterMBS e;
        e.Progress = 1;
        EXPECT_TRUE(e.OpenExporter("mpg4", "appl"));
        return e;
    }
    FolderItemPtr mDir;
};

struct ConvertCase {
    const char* name;
    TestMediaSpec spec;
};

class M4AConvertTest : public M4AExportTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(M4AConvertTest, ConvertsToAacWithTheSameDuration) {
    const ConvertCase& c = GetParam();
    std::string error;
    FolderItemPtr src = mDir->Child(c.name);
    // A codec or container the installed FFmpeg cannot write skips the case instead of failing it.
    if (!WriteTestMedia(src->NativePath(), c.spec, &error)) GTEST_SKIP() << "this FFmpeg cannot write " << c.name << ": " << error;
    double inSeconds = 0;
    ASSERT_TRUE(ProbeAudio(src->NativePath(), &inSeconds, nullptr));

    QTMovieExporterMBS e = OpenedExporter();
    FolderItemPtr out = mDir->Child("0001.m4a");
    ASSERT_TRUE(e.ConvertMovieToFile(*src, *out, "M4A ", "hook", 0)) << e.LastError;

    double outSeconds = 0;
    std::string codec;
    int rate = 0;
    ASSERT_TRUE(ProbeAudio(out->NativePath(), &outSeconds, &codec, &rate));
    EXPECT_EQ(codec, "aac");
    EXPECT_NEAR(outSeconds, c.spec.seconds, 0.1);
    // The output must match both the requested length and the measured length of the input, within
    // 0.1 s each.
    EXPECT_NEAR(outSeconds, inSeconds, 0.1);
    EXPECT_GT(rate, 0);
    // Two entries means only the source and the output remain, with no temporary file beside them.
    EXPECT_EQ(mDir->Count(), 2) << "a working file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, M4AConvertTest,
    ::testing::Values(
        ConvertCase{"pcm.caf", {"caf", "pcm_s16be", "", 64, 48, 0, 1.0, 44100, 1}},
        ConvertCase{"ima4.caf", {"caf", "adpcm_ima_qt", "", 64, 48, 0, 1.5, 22050, 2}},
        ConvertCase{"song.m4a", {"ipod", "aac", "", 64, 48, 0, 1.0, 44100, 2}},
        ConvertCase{"song.mp3", {"mp3", "libmp3lame", "", 64, 48, 0, 1.0, 44100, 2}},
        ConvertCase{"sound.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 2.0, 48000, 2}},
        ConvertCase{"odd.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 1.0, 11025, 1}},
        // 100 Hz: each decoded frame resamples to several output pieces.
        ConvertCase{"lowrate.wav", {"wav", "pcm_u8", "", 64, 48, 0, 30.0, 100, 1}},
        ConvertCase{"sound.aif", {"aiff", "pcm_s16be", "", 64, 48, 0, 1.0, 32000, 1}},
        ConvertCase{"movie.mp4", {"mp4", "aac", "mpeg4", 64, 48, 10, 1.0, 44100, 2}},
        ConvertCase{"movie.avi", {"avi", "pcm_s16le", "mjpeg", 64, 48, 10, 1.0, 44100, 1}}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) {
        // gtest parameter names allow only letters, digits and underscores, so "pcm.caf" becomes
        // "pcm_caf".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(M4AExportTest, OpenExporterKnowsOnlyTheMpeg4Exporter) {
    QTMovieExporterMBS e;
    EXPECT_TRUE(e.OpenExporter("mpg4", "appl"));
    QTMovieExporterMBS other;
    EXPECT_FALSE(other.OpenExporter("MooV", "appl"));
    EXPECT_FALSE(other.OpenExporter("mpg4", "xxxx"));
}

TEST_F(M4AExportTest, WithoutTheMediaModuleNothingConverts) {
    FolderItemPtr src = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    ASSERT_TRUE(src);
    // The exporter is opened before the module is switched off, to show that even an opened
    // exporter refuses afterwards.
    QTMovieExporterMBS opened = OpenedExporter();
    MediaModule::SetUnavailableForTesting(true);
    QTMovieExporterMBS e;
    EXPECT_FALSE(e.OpenExporter("mpg4", "appl"));
    EXPECT_FALSE(opened.ConvertMovieToFile(*src, *mDir->Child("a.m4a"), "M4A ", "hook", 0));
    EXPECT_FALSE(QTMovieExporterMBS::HasAudioStream(*src));
    // Switched back on so later tests see the module; only EXPECTs come before this, so the line
    // is always reached.
    MediaModule::SetUnavailableForTesting(false);
    // Only the source remains: no output was created.
    EXPECT_EQ(mDir->Count(), 1);
}

TEST_F(M4AExportTest, RefusesWithoutAnOpenedExporterOrForAnotherFileType) {
    FolderItemPtr src = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    ASSERT_TRUE(src);
    QTMovieExporterMBS closed;
    EXPECT_FALSE(closed.ConvertMovieToFile(*src, *mDir->Child("a.m4a"), "M4A ", "hook", 0));
    QTMovieExporterMBS e = OpenedExporter();
    // An opened exporter still refuses any file type other than "M4A ".
    EXPECT_FALSE(e.ConvertMovieToFile(*src, *mDir->Child("a.m4a"), "MooV", "hook", 0));
    EXPECT_EQ(mDir->Count(), 1);
}

TEST_F(M4AExportTest, FailuresReturnFalseAndLeaveNoOutput) {
    FolderItemPtr silent = Make("silent.mp4", {"mp4", "", "mpeg4", 64, 48, 10, 0, 44100, 1});
    ASSERT_TRUE(silent);
    FolderItemPtr junk = mDir->Child("junk.caf");
    ASSERT_TRUE(junk->WriteAll(std::string(4096, 'x')));
    FolderItemPtr truncated = Make("cut.caf", {"caf", "pcm_s16be", "", 64, 48, 0, 1.0, 44100, 1});
    ASSERT_TRUE(truncated);
    {
        auto bytes = truncated->ReadAll();
        ASSERT_TRUE(bytes);
        // Keeps only the first 40 bytes of a valid CAF.
        ASSERT_TRUE(truncated->WriteAll(bytes->substr(0, 40)));
    }

    QTMovieExporterMBS e = OpenedExporter();
    FolderItemPtr out = mDir->Child("0001.m4a");
    for (const char* name : {"missing.caf", "silent.mp4", "junk.caf", "cut.caf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(e.ConvertMovieToFile(*mDir->Child(name), *out, "M4A ", "hook", 0));
        EXPECT_FALSE(e.LastError.empty());
        EXPECT_FALSE(out->Exists());
        // Three entries are the silent, junk and cut files; missing.caf was never created and no
        // output appears.
        EXPECT_EQ(mDir->Count(), 3);
    }
}

// A 49-byte WAV (found by fuzzing) whose header claims about a gigahertz:
// refused at once instead of keeping the resampler busy for many seconds.
TEST_F(M4AExportTest, ImplausibleSampleRateIsRefused) {
    const std::string wav("RIFF\xec\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0"
                          "\xe8\x7e\0\x40\xd0\x07\0\0\x02\0\x10\0"
                          "data\xd8\xff\x63\x61\x66\xf4\x48\xf4\x62", 49);
    FolderItemPtr src = mDir->Child("fast.wav");
    ASSERT_TRUE(src->WriteAll(wav));
    QTMovieExporterMBS e = OpenedExporter();
    FolderItemPtr out = mDir->Child("fast.m4a");
    EXPECT_FALSE(e.ConvertMovieToFile(*src, *out, "M4A ", "hook", 0));
    // The refusal must give its reason in LastError.
    EXPECT_NE(e.LastError.find("sample rate"), std::string::npos) << e.LastError;
    EXPECT_FALSE(out->Exists());
}

TEST_F(M4AExportTest, MissingOutputFolderFails) {
    FolderItemPtr src = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    ASSERT_TRUE(src);
    QTMovieExporterMBS e = OpenedExporter();
    FolderItemPtr out = mDir->Child("nowhere")->Child("0001.m4a");
    EXPECT_FALSE(e.ConvertMovieToFile(*src, *out, "M4A ", "hook", 0));
    // The missing folder is not created as a side effect.
    EXPECT_FALSE(mDir->Child("nowhere")->Exists());
}

TEST_F(M4AExportTest, UnwritableOutputFolderFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    FolderItemPtr src = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    ASSERT_TRUE(src);
    FolderItemPtr locked = mDir->Child("locked");
    ASSERT_TRUE(locked->CreateAsFolder());
    // 0500 leaves the folder readable and searchable but not writable for its owner.
    ASSERT_EQ(::chmod(locked->NativePath().c_str(), 0500), 0);
    QTMovieExporterMBS e = OpenedExporter();
    EXPECT_FALSE(e.ConvertMovieToFile(*src, *locked->Child("0001.m4a"), "M4A ", "hook", 0));
    ::chmod(locked->NativePath().c_str(), 0700);
    // Rights are restored before counting and before TearDown; the folder must still be empty.
    EXPECT_EQ(locked->Count(), 0);
}

TEST_F(M4AExportTest, FailedConversionKeepsAnExistingFile) {
    FolderItemPtr out = mDir->Child("song.m4a");
    ASSERT_TRUE(out->WriteAll("keep me"));
    QTMovieExporterMBS e = OpenedExporter();
    EXPECT_FALSE(e.ConvertMovieToFile(*mDir->Child("missing.wav"), *out, "M4A ", "hook", 0));
    EXPECT_EQ(out->ReadAll().value_or(""), "keep me");
    // The failed conversion neither replaces the file nor leaves another one beside it.
    EXPECT_EQ(mDir->Count(), 1);
}

TEST_F(M4AExportTest, AnM4AConvertsAgainOntoItsOwnName) {
    FolderItemPtr src = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 1.0, 44100, 2});
    ASSERT_TRUE(src);
    QTMovieExporterMBS e = OpenedExporter();
    FolderItemPtr song = mDir->Child("song.m4a");
    ASSERT_TRUE(e.ConvertMovieToFile(*src, *song, "M4A ", "hook", 0)) << e.LastError;
    // Source and destination are the same file, so the result must be written without destroying
    // its own input.
    ASSERT_TRUE(e.ConvertMovieToFile(*song, *song, "M4A ", "hook", 0)) << e.LastError;
    double seconds = 0;
    std::string codec;
    ASSERT_TRUE(ProbeAudio(song->NativePath(), &seconds, &codec));
    EXPECT_EQ(codec, "aac");
    EXPECT_NEAR(seconds, 1.0, 0.1);
}

TEST_F(M4AExportTest, HasAudioStream) {
    FolderItemPtr sound = Make("s.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    FolderItemPtr silent = Make("silent.mp4", {"mp4", "", "mpeg4", 64, 48, 5, 0, 44100, 1});
    ASSERT_TRUE(sound && silent);
    EXPECT_TRUE(QTMovieExporterMBS::HasAudioStream(*sound));
    // A file with video but no audio stream, and a file that does not exist, both report no audio.
    EXPECT_FALSE(QTMovieExporterMBS::HasAudioStream(*silent));
    EXPECT_FALSE(QTMovieExporterMBS::HasAudioStream(*mDir->Child("missing.wav")));
}

}  // namespace
