// The sound and movie pane when there is nothing to play, and the media
// libraries loaded only for the first sound or movie.
#include "MainWindowTestEnv.h"

#include "entrylist/MyIPAListBox.h"
#include "kit/MediaModule.h"
#include "preview/PicCC.h"
#include "ui/MoviePlayer.h"
#include "ui/WindowSplitter.h"

#include <elf.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An AIFF whose chunks are all empty: it looks like a sound, but no decoder reads it.
std::string EmptyChunksAif() { return "FORM" + Be32(4 + 8 + 8) + "AIFF" + "COMM" + Be32(0) + "SSND" + Be32(0); }

std::unique_ptr<Window1> MediaPackage() {
    // The text first: opening shows the first row, which writes no scratch file.
    return OpenPackage({{"notes.txt", "some text"}, {"tap.wav", WavBytes()}, {"silent.aif", EmptyChunksAif()}});
}
constexpr int kText = 0, kSound = 1, kSilent = 2;

struct PaneState {
    bool playerShown = false, hasMovie = false, noteShown = false;
    QRect player;
    QString info;
    QImage preview;
};

PaneState StateOf(Window1& w) {
    PaneState s;
    s.playerShown = !w.itmMP()->isHidden();
    s.hasMovie = w.itmMP()->HasMovie();
    s.noteShown = !w.MediaNoteST()->isHidden();
    s.player = w.itmMP()->geometry();
    s.info = w.InfoST()->text();
    s.preview = w.Content()->grab(w.pngcc()->geometry()).toImage();
    return s;
}

bool MappedInThisProcess(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// The libraries an ELF64 executable names as needed (its DT_NEEDED entries).
std::vector<std::string> NeededLibraries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> needed;
    Elf64_Ehdr eh;
    if (b.size() < sizeof eh) return needed;
    std::memcpy(&eh, b.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return needed;
    auto section = [&](size_t i) {
        Elf64_Shdr sh{};
        const size_t at = eh.e_shoff + i * sizeof(Elf64_Shdr);
        if (at + sizeof sh <= b.size()) std::memcpy(&sh, b.data() + at, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr dyn = section(i);
        if (dyn.sh_type != SHT_DYNAMIC) continue;
        const Elf64_Shdr str = section(dyn.sh_link);
        const size_t end = std::min<size_t>(dyn.sh_offset + dyn.sh_size, b.size());
        for (size_t at = dyn.sh_offset; at + sizeof(Elf64_Dyn) <= end; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            std::memcpy(&d, b.data() + at, sizeof d);
            if (d.d_tag == DT_NEEDED && str.sh_offset + d.d_un.d_val < b.size())
                needed.emplace_back(b.c_str() + str.sh_offset + d.d_un.d_val);
        }
    }
    return needed;
}

}  // namespace

// The program itself starts without the media libraries: only its media
// module names them.
TEST(Window1Media, ProgramDoesNotLinkTheMediaLibraries) {
    const std::vector<std::string> needed = NeededLibraries(BRISQUEL_PROGRAM);
    ASSERT_FALSE(needed.empty()) << BRISQUEL_PROGRAM;
    for (const std::string& lib : needed)
        for (const char* media : {"libmpv", "libavformat", "libavcodec", "libavutil", "libswresample"})
            EXPECT_EQ(lib.rfind(media, 0), std::string::npos) << lib;
}

// A sound that does not play looks the same whatever row was shown before:
// the dark area with an empty player, no sound picture, no size.
TEST(Window1Media, UnplayableSoundLooksTheSameAfterAnyRow) {
    std::vector<PaneState> states;
    for (const int before : {kSound, kText}) {
        SCOPED_TRACE(before);
        auto w = MediaPackage();
        ASSERT_TRUE(w);
        w->show();
        w->plb()->SetCurrentRow(before);
        w->plb()->SetCurrentRow(kSilent);
        states.push_back(StateOf(*w));
        const PaneState& s = states.back();
        EXPECT_TRUE(s.playerShown);
        EXPECT_FALSE(s.hasMovie);
        EXPECT_FALSE(s.noteShown);
        EXPECT_EQ(s.info, "");
        // Nothing but the dark background above the player: no sound picture.
        for (int y = 0; y < s.player.top() - 1; y += 4)
            for (int x = 0; x < s.preview.width(); x += 4)
                ASSERT_EQ(s.preview.pixelColor(x, y), QColor(0x44, 0x44, 0x44)) << x << "," << y;
        w->close();
    }
    EXPECT_EQ(states[0].player, states[1].player);
    EXPECT_EQ(states[0].preview, states[1].preview);
}

// A scratch file that cannot be written is said so instead of an empty player.
TEST(Window1Media, ScratchFileNotWrittenIsSaid) {
    auto w = MediaPackage();
    ASSERT_TRUE(w);
    w->show();
    // A folder that cannot be made: its parent is a file.
    const auto blocker = MainWindowScratch() / "blocker";
    ASSERT_TRUE(FolderItem(blocker).WriteAll("a file"));
    w->plb()->mOpfFolder = FolderItem::At(blocker / "scratch");
    w->plb()->SetCurrentRow(kSound);
    EXPECT_FALSE(w->plb()->mFixPicFile);
    EXPECT_TRUE(w->itmMP()->isHidden());
    EXPECT_FALSE(w->MediaNoteST()->isHidden());
    EXPECT_EQ(w->MediaNoteST()->text(), Window1::kMediaNotWritten());
    EXPECT_EQ(w->InfoST()->text(), "");
    EXPECT_EQ(w->MediaNoteST()->geometry(), w->pngcc()->geometry());
    w->wsp()->MoveTo(300);  // the note follows the preview area
    EXPECT_EQ(w->MediaNoteST()->geometry(), w->pngcc()->geometry());
    // Another row takes the note away.
    w->plb()->SetCurrentRow(kText);
    EXPECT_TRUE(w->MediaNoteST()->isHidden());
    EXPECT_FALSE(w->itmEF()->isHidden());
    w->close();
}

TEST(Window1Media, MissingMediaModuleIsSaid) {
    auto w = MediaPackage();
    ASSERT_TRUE(w);
    MediaModule::SetUnavailableForTesting(true);
    w->plb()->SetCurrentRow(kSound);
    MediaModule::SetUnavailableForTesting(false);
    EXPECT_TRUE(w->itmMP()->isHidden());
    EXPECT_FALSE(w->MediaNoteST()->isHidden());
    EXPECT_EQ(w->MediaNoteST()->text(), Window1::kMediaUnavailable());
    EXPECT_FALSE(w->itmMP()->HasMovie());
}

// Start-up and pictures and texts do without the media libraries; the first
// sound loads them.
TEST(Window1Media, MediaLibrariesLoadWithTheFirstSound) {
    if (MediaModule::Loaded()) GTEST_SKIP() << "an earlier test in this process loaded the media module";
    auto w = MediaPackage();
    ASSERT_TRUE(w);
    w->plb()->SetCurrentRow(kText);
    EXPECT_FALSE(MediaModule::Loaded());
    EXPECT_FALSE(MappedInThisProcess("libmpv.so"));
    w->plb()->SetCurrentRow(kSound);
    EXPECT_TRUE(w->itmMP()->HasMovie());
    EXPECT_TRUE(MediaModule::Loaded());
    EXPECT_TRUE(MappedInThisProcess("libmpv.so"));
}
