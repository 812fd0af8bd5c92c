// The repair-tool decoding path, with a stand-in repair program written by
// the test, and the PNG file operations under it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "EntryFixtures.h"
#include "TestApp.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/MyGlobal.h"
#include "kit/PngFileMBS.h"
#include "platform/PrivateTemp.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; gives an empty string when the file cannot be opened.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives the lines of the file without their newlines; a missing log gives an empty list, so Calls
// returns 0 before the tool has run.
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Made the fixture's first member so the test app exists before the list box member is built,
// since members are constructed in declaration order.
struct AppFirst {
    AppFirst() { EnsureTestApp(); }
};

// A 4 by 3 opaque red image whose top-left pixel is fully transparent, so the checks can tell a
// colour exchange apart from a kept mask.
QImage RedWithClearCorner() {
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(qRgba(255, 0, 0, 255));
    img.setPixel(0, 0, qRgba(0, 255, 0, 0));
    return img;
}

class RepairPath : public ::testing::Test {
protected:
    // The package folders are made and emptied before each test, and a separate tool folder holds
    // the script and its calls.log.
    void SetUp() override {
        ASSERT_TRUE(lb.CreatePackageFolders("Repairipa"));
        lb.DeleteConvertFiles(false);
        tools = PrivateTemp::MakeUniqueFolder("repair-tool");
        ASSERT_TRUE(tools);
        log = tools->Child("calls.log")->Path();
    }
    void TearDown() override {
        // The global program path is cleared so no later test finds a path into the tool folder
        // that is deleted below.
        MyGlobal::gFixPngAppPath.clear();
        lb.DeleteConvertFiles(true);
        if (tools) tools->DeleteTree();
    }
    // A stand-in repair program: logs its arguments one per line, then runs body.
    void InstallTool(const std::string& body) {
        FolderItemPtr script = tools->Child("fix tool.sh");  // a blank in the program's path too
        // Each run appends "call N" with the argument count, followed by the first two arguments,
        // which makes three lines per call; the body then runs with the same arguments.
        const std::string text = "#!/bin/sh\nprintf '%s\\n' \"call $#\" \"$1\" \"$2\" >> '" + log.string() +
                                 "'\n" + body + "\n";
        ASSERT_TRUE(script->WriteAll(text));
        // Owner read, write and execute bits; without execute, the script could not be started as
        // a program.
        ASSERT_EQ(::chmod(script->NativePath().c_str(), 0700), 0);
        MyGlobal::gFixPngAppPath = script->NativePath();
    }
    int Calls() const {
        int n = 0;
        for (const std::string& l : Lines(log))
            if (l.rfind("call ", 0) == 0) ++n;
        return n;
    }
    int Add(const QString& name, std::string bytes) {
        // The kind column gets the text after the last dot, both sizes are "0", the date is empty,
        // and the path is the name itself.
        return lb.AddEntryRow(name, name.section('.', -1), "0", "0", "", name, std::move(bytes));
    }

    AppFirst app;
    MyIPAListBox lb;
    FolderItemPtr tools;
    fs::path log;
};

TEST_F(RepairPath, NothingRunsWithoutAProgramPath) {
    MyGlobal::gFixPngAppPath.clear();
    const std::string png = entryfix::Encode(RedWithClearCorner(), "png");
    const int r = Add("Icon.png", png);
    // With an empty program path, the PNG row gets no picture and no repaired file, yet mPicType
    // is still set to 1.
    EXPECT_EQ(lb.GetIPAPictureX(r), nullptr);
    EXPECT_EQ(lb.mPicType, 1);
    EXPECT_EQ(lb.mFixPicFile, nullptr);
    EXPECT_FALSE(lb.Row(r)->mDecoded);
    // The entry's bytes are left in PackageOrgFolder for the program.
    EXPECT_EQ(ReadFile(lb.mIpfFolder->Child("Icon.png")->Path()), png);
    EXPECT_FALSE(lb.mOpfFolder->Child("Icon.png")->Exists());
}

TEST_F(RepairPath, RepairedFileIsFlippedReadAndCached) {
    InstallTool("cp \"$1\" \"$2\"");
    const std::string png = entryfix::Encode(RedWithClearCorner(), "png");
    // The script copies its input to its output. GetIPAPictureX passes two arguments, the ORG
    // folder file and then the package folder file, each arriving whole despite the blank and the
    // semicolon.
    const int r = Add("my icon;x.png", png);  // blanks and ; reach the program as text only

    PicturePtr pic = lb.GetIPAPictureX(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Calls(), 1);
    const std::vector<std::string> args = Lines(log);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "call 2");
    EXPECT_EQ(args[1], UnixpathMBS(*lb.mIpfFolder->Child("my icon;x.png")));
    EXPECT_EQ(args[2], UnixpathMBS(*lb.mOpfFolder->Child("my icon;x.png")));

    // Red and blue exchanged; the transparent corner kept as the mask.
    EXPECT_EQ(pic->Pixel(2, 1) & 0xffffff, 0x0000ffu);
    ASSERT_NE(lb.mFixMsk, nullptr);
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(0, 0)), 255);
    EXPECT_EQ(qRed(lb.mFixMsk->Pixel(1, 0)), 0);
    ASSERT_NE(lb.mFixPicFile, nullptr);
    EXPECT_EQ(lb.mFixPicFile->Path(), lb.mOpfFolder->Child("my icon;x.png")->Path());
    // The exchanged picture is also saved back to the output file.
    QImage onDisk(QString::fromStdString(lb.mFixPicFile->NativePath()));
    EXPECT_EQ(onDisk.pixel(2, 1) & 0xffffff, 0x0000ffu);

    // The row keeps the picture and file and is marked decoded, which is why the second call below
    // returns the same pointer without another run.
    EntryRow* row = lb.Row(r);
    EXPECT_TRUE(row->mDecoded);
    EXPECT_EQ(row->mPic, pic);
    EXPECT_EQ(row->mFile, lb.mFixPicFile);

    // Cached: the same picture, and the program is not run again.
    EXPECT_EQ(lb.GetIPAPictureX(r), pic);
    EXPECT_EQ(Calls(), 1);
}

TEST_F(RepairPath, ProgramThatWritesNothingIsTriedAgainNextTime) {
    // A program that fails leaves the row undecoded, so every call runs it again: two calls give
    // two runs.
    InstallTool("exit 1");
    const int r = Add("Icon.png", entryfix::Encode(RedWithClearCorner(), "png"));
    EXPECT_EQ(lb.GetIPAPictureX(r), nullptr);
    EXPECT_EQ(lb.GetIPAPictureX(r), nullptr);
    EXPECT_EQ(Calls(), 2);
    EXPECT_FALSE(lb.Row(r)->mDecoded);
}

TEST_F(RepairPath, OtherKindsByName) {
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(), "jpg");
    ASSERT_TRUE(lb.WriteArtworkCopy(jpg));
    // Artwork found by its name in any case is read from the artwork copy, which becomes
    // mFixPicFile, with pic type 0.
    const int art = Add("ITUNESARTWORK", jpg);
    ASSERT_NE(lb.GetIPAPictureX(art), nullptr);
    EXPECT_EQ(lb.mPicType, 0);
    EXPECT_EQ(lb.mFixPicFile, lb.mArtWrkFile);

    lb.mFixRawData = "kept before";
    const int meta = Add("iTunesMetadata.plist", "x");
    // Metadata gives pic type 2 and no file.
    EXPECT_EQ(lb.GetIPAPictureX(meta), nullptr);
    EXPECT_EQ(lb.mPicType, 2);
    EXPECT_EQ(lb.mFixRawData, "kept before");  // this path leaves the kept bytes alone
    EXPECT_EQ(lb.mFixPicFile, nullptr);

    // Names are told apart as GetIPAPicture tells them: letter case of ASCII
    // only, so a Kelvin sign is no "k" and this row is no artwork on either path.
    const int kelvin = Add(QString::fromUtf8("iTunesArtwor\u212A"), jpg);
    // mPicType is preset to 6 to show that GetIPAPictureX leaves it as it is for this row, while
    // GetIPAPicture sets it to -1.
    lb.mPicType = 6;
    EXPECT_EQ(lb.GetIPAPictureX(kelvin), nullptr);
    EXPECT_EQ(lb.mPicType, 6);
    EXPECT_EQ(lb.GetIPAPicture(kelvin), nullptr);
    EXPECT_EQ(lb.mPicType, -1);
}

TEST_F(RepairPath, VariantTakesAnyRowAsPng) {
    InstallTool("cp \"$1\" \"$2\"");
    // GetIPAPictureXX sends the row through the program whatever its name, sets mPicType to 1, and
    // copies the row's mKept into mFixRawData.
    const int r = Add("data.bin", entryfix::Encode(RedWithClearCorner(), "png"));
    lb.Row(r)->mKept = "tag five";
    lb.mPicType = 6;
    PicturePtr pic = lb.GetIPAPictureXX(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(lb.mPicType, 1);
    EXPECT_EQ(lb.mFixRawData, "tag five");
    EXPECT_EQ(pic->Pixel(3, 2) & 0xffffff, 0x0000ffu);
}

TEST_F(RepairPath, VariantOpensANonPngOutputAsAPicture) {
    // The program writes a JPEG: the PNG reader gives nothing, the picture reader reads it.
    const std::string jpg = entryfix::Encode(entryfix::TwoBandImage(8, 8), "jpg");
    FolderItemPtr source = tools->Child("out.jpg");
    ASSERT_TRUE(source->WriteAll(jpg));
    // The script ignores its input and copies an 8 by 8 JPEG to the output path; a width of 8
    // shows that the output was read.
    InstallTool("cp '" + source->NativePath() + "' \"$2\"");
    const int r = Add("odd.png", "whatever");
    PicturePtr pic = lb.GetIPAPictureXX(r);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Width(), 8);
}

TEST_F(RepairPath, FlipForFileExchangesRedAndBlueAndKeepsTransparency) {
    FolderItemPtr f = tools->Child("flip.png");
    QImage img(2, 1, QImage::Format_ARGB32);
    // The opaque pixel has red 10 and blue 200, and the transparent one the reverse; after
    // FlipForFile the first reads red 200 and blue 10, and the mask is 255 only at the transparent
    // pixel.
    img.setPixel(0, 0, qRgba(10, 20, 200, 255));
    img.setPixel(1, 0, qRgba(200, 20, 10, 0));
    ASSERT_TRUE(f->WriteAll(entryfix::Encode(img, "png")));
    lb.FlipForFile(f);
    PictureWithMaskPtr o = OpenAsPNGMBS(*f, 0.0, false);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->Pict, nullptr);
    EXPECT_EQ(o->Pict->Pixel(0, 0) & 0xffffff, qRgb(200, 20, 10) & 0xffffffu);
    ASSERT_NE(o->Mask, nullptr);
    EXPECT_EQ(qRed(o->Mask->Pixel(1, 0)), 255);
    EXPECT_EQ(qRed(o->Mask->Pixel(0, 0)), 0);

    // Not a picture: left as it was.
    FolderItemPtr junk = tools->Child("junk.png");
    ASSERT_TRUE(junk->WriteAll("junk"));
    lb.FlipForFile(junk);
    EXPECT_EQ(ReadFile(junk->Path()), "junk");
}

TEST(PngFileKit, OpenSaveAndPath) {
    EnsureTestApp();
    FolderItemPtr dir = PrivateTemp::MakeUniqueFolder("pngfile");
    ASSERT_TRUE(dir);
    FolderItemPtr f = dir->Child("a b.png");
    // UnixpathMBS gives the generic path with forward slashes and keeps the blank in the file
    // name.
    EXPECT_EQ(UnixpathMBS(*f), dir->Path().generic_string() + "/a b.png");
    EXPECT_EQ(OpenAsPNGMBS(*f, 0.0, false), nullptr);  // missing
    ASSERT_TRUE(f->WriteAll("GIF89a"));
    EXPECT_EQ(OpenAsPNGMBS(*f, 0.0, false), nullptr);  // not a PNG

    // A saved, fully opaque picture opens again with its colour and with no mask.
    PicturePtr pic = Picture::Create(3, 2);
    pic->FillRect(0, 0, 3, 2, QColor(1, 2, 3));
    EXPECT_TRUE(SaveAsPNGMBS(*f, pic, nullptr, 0.0));
    PictureWithMaskPtr o = OpenAsPNGMBS(*f, 0.0, false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Pict->Pixel(2, 1) & 0xffffff, qRgb(1, 2, 3) & 0xffffffu);
    EXPECT_EQ(o->Mask, nullptr);

    // Saving fails for a null picture and for a file inside a folder that does not exist.
    EXPECT_FALSE(SaveAsPNGMBS(*f, nullptr, nullptr, 0.0));
    EXPECT_FALSE(SaveAsPNGMBS(*dir->Child("missing")->Child("x.png"), pic, nullptr, 0.0));
    dir->DeleteTree();
}

}  // namespace
