// Mode 3: selected sounds and movies converted to M4A, checked by reading the
// results back with FFmpeg.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <set>

#include "EntryFixtures.h"
#include "TestMedia.h"
#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "export/Window2.h"
#include "kit/MediaModule.h"
#include "platform/PrivateTemp.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the stream iterator is already at its end.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses a std::set, so the names come back sorted and the comparisons below do not depend on
// directory order. The directory_iterator constructor throws filesystem_error if the folder is
// missing.
std::set<std::string> Names(const FolderItem& folder) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(folder.Path())) out.insert(e.path().filename().string());
    return out;
}

// This must be the fixture's first member. Members are built in declaration order, so the
// application exists before window and lb are constructed.
struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

class ExportM4A : public ::testing::Test {
protected:
    // Sources and results go into separate scratch folders. The generated media therefore never
    // shows up among the names that Names reads from out.
    void SetUp() override {
        ASSERT_TRUE(lb.CreatePackageFolders("Soundipa"));
        lb.DeleteConvertFiles(false);
        out = PrivateTemp::MakeUniqueFolder("m4a-out");
        media = PrivateTemp::MakeUniqueFolder("m4a-src");
        ASSERT_TRUE(out && media);
    }
    // TearDown also runs after an ASSERT in SetUp has failed, which is why out and media are
    // null-checked.
    void TearDown() override {
        lb.DeleteConvertFiles(true);
        if (out) out->DeleteTree();
        if (media) media->DeleteTree();
    }
    // A row holding a generated sound or movie; selected when asked.
    int AddMedia(const QString& name, const TestMediaSpec& spec, bool select = true) {
        // Each call reuses the same "gen" path. The file is read into the row and then removed, so
        // the row keeps its own copy of the bytes.
        const std::string path = (media->Path() / "gen").string();
        std::string error;
        if (!WriteTestMedia(path, spec, &error)) {
            ADD_FAILURE() << "cannot generate " << name.toStdString() << ": " << error;
            // -1 marks a failed generation; the failure has already been recorded, and no caller
            // uses the value.
            return -1;
        }
        const int r = Add(name, ReadFile(path), select);
        fs::remove(path);
        return r;
    }
    int Add(const QString& name, std::string bytes, bool select = true) {
        // The type is the text after the last dot, for example "sound.caf" gives "caf" and ".caf"
        // gives "caf". A name with no dot, such as "iTunesArtwork", is returned whole.
        const int r = lb.AddEntryRow(name, name.section('.', -1), "0", "0", "", name, std::move(bytes));
        if (select) lb.Row(r)->setSelected(true);
        return r;
    }
    // The duration check passes within 0.15 s, so an expected 1.0 accepts anything from 0.85 to
    // 1.15.
    void ExpectAac(const std::string& name, double seconds) {
        double got = 0;
        std::string codec;
        ASSERT_TRUE(ProbeAudio((out->Path() / name).string(), &got, &codec)) << name;
        EXPECT_EQ(codec, "aac") << name;
        EXPECT_NEAR(got, seconds, 0.15) << name;
    }

    AppFirst app;
    QWidget window;
    MyIPAListBox lb{&window};
    FolderItemPtr out, media;
};

TEST_F(ExportM4A, SelectedSoundsAndMoviesBecomeAacFiles) {
    AddMedia("sound.caf", {"caf", "pcm_s16be", "", 64, 48, 0, 1.0, 44100, 1});
    AddMedia("voice.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 1.5, 22050, 2});
    AddMedia("clip.mp4", {"mp4", "aac", "mpeg4", 64, 48, 10, 1.0, 44100, 2});
    AddMedia("song.m4a", {"ipod", "aac", "", 64, 48, 0, 1.0, 44100, 2});
    // This name has an empty stem. The test expects ".m4a", so the extension is swapped without
    // any numbering or skipping.
    AddMedia(".caf", {"caf", "pcm_s16be", "", 64, 48, 0, 0.5, 44100, 1});
    AddMedia("left.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 1.0, 44100, 1}, false);  // not selected
    Add("photo.jpg", entryfix::Encode(entryfix::TwoBandImage(), "jpg"));             // a picture: passed over
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
    Add("iTunesArtwork", jpg);  // its scratch file is a picture: passed over
    ASSERT_TRUE(out->Child("0001.m4a")->WriteAll("the user's own file"));

    // A QPointer lets ASSERT_TRUE(sheet) below notice if the export deleted the sheet.
    QPointer<Window2> sheet = Window2::Instance();
    ExportFailures failures = sheet->ExportAll(&lb, &window, out, 3);
    EXPECT_TRUE(failures.IsEmpty()) << failures.Message().toStdString();
    EXPECT_EQ(Names(*out),
              (std::set<std::string>{".m4a", "0001.m4a", "clip.m4a", "song.m4a", "sound.m4a", "voice.m4a"}));
    EXPECT_EQ(ReadFile(out->Child("0001.m4a")->Path()), "the user's own file");
    ExpectAac("sound.m4a", 1.0);
    ExpectAac("voice.m4a", 1.5);
    ExpectAac("clip.m4a", 1.0);
    ExpectAac("song.m4a", 1.0);
    ExpectAac(".m4a", 0.5);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->mCheckOnly, 3);
    // Five files are converted: sound, voice, clip, song and ".caf". The unselected row, the photo
    // and the artwork do not count.
    EXPECT_EQ(sheet->mExportCounter, 5);
    EXPECT_EQ(sheet->nameST()->text(), "Export...");  // mode 3 leaves the name alone
}

TEST_F(ExportM4A, SongAlreadyInTheFolderIsKeptAndTheNewOneNumbered) {
    AddMedia("song.m4a", {"ipod", "aac", "", 64, 48, 0, 1.0, 44100, 2});
    // The existing file keeps its name and bytes. The new result gets " (2)" inserted before the
    // extension.
    ASSERT_TRUE(out->Child("song.m4a")->WriteAll("older"));
    EXPECT_TRUE(Window2::Instance()->ExportAll(&lb, &window, out, 3).IsEmpty());
    EXPECT_EQ(Names(*out), (std::set<std::string>{"song (2).m4a", "song.m4a"}));
    EXPECT_EQ(ReadFile(out->Child("song.m4a")->Path()), "older");
    ExpectAac("song (2).m4a", 1.0);
}

TEST_F(ExportM4A, SoundsThatCannotBeConvertedAreReported) {
    // These bytes only begin like a CAF, so converting them fails.
    Add("bad.caf", "caff but nothing else");
    AddMedia("silent.mp4", {"mp4", "", "mpeg4", 64, 48, 10, 0, 44100, 1});
    AddMedia("good.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    ExportFailures failures = Window2::Instance()->ExportAll(&lb, &window, out, 3);
    EXPECT_EQ(Names(*out), std::set<std::string>{"good.m4a"});
    // Failures are listed in row order, and the export carries on past them, which is why good.m4a
    // is still written.
    ASSERT_EQ(failures.Count(), 2);
    EXPECT_EQ(failures.Items()[0].name, "bad.caf");
    EXPECT_EQ(failures.Items()[1].name, "silent.mp4");
}

TEST_F(ExportM4A, WithoutTheMediaModuleNothingConvertsAndThatIsReported) {
    AddMedia("good.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    // The flag is reset before any assertion can end the test early, so later tests in this binary
    // see the module as available.
    MediaModule::SetUnavailableForTesting(true);
    ExportFailures failures = Window2::Instance()->ExportAll(&lb, &window, out, 3);
    MediaModule::SetUnavailableForTesting(false);
    EXPECT_TRUE(Names(*out).empty());
    ASSERT_EQ(failures.Count(), 1);
    EXPECT_EQ(failures.Items()[0].name, "good.wav");
    EXPECT_EQ(failures.Items()[0].reason, ExportFailures::kNotConverted());
}

TEST_F(ExportM4A, ConversionIntoAMissingFolderIsReported) {
    AddMedia("good.wav", {"wav", "pcm_s16le", "", 64, 48, 0, 0.5, 44100, 1});
    // The "gone" child is never created. The failure is named by the output name "good.m4a", not
    // by the row name used for conversion failures above.
    ExportFailures failures = Window2::Instance()->ExportAll(&lb, &window, out->Child("gone"), 3);
    ASSERT_EQ(failures.Count(), 1);
    EXPECT_EQ(failures.Items()[0].name, "good.m4a");
}

}  // namespace
