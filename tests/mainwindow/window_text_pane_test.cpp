#include "MainWindowTestEnv.h"

#include "entrylist/MyIPAListBox.h"
#include "mainwindow/PaneText.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(PaneText, PrefixEndsOnACharacterBoundary) {
    const std::string e9 = "\xC3\xA9", yen = "\xE6\x97\xA5", emoji = "\xF0\x9F\x98\x80";
    struct Case {
        std::string text;
        std::size_t limit, expected;
    } cases[] = {
        {"abc", 10, 3},                        // fits: all of it
        {"abcdef", 4, 4},                      // ASCII: cut anywhere
        {"ab" + e9 + "x", 3, 2},               // inside a two-byte character
        {"ab" + e9 + "x", 4, 4},               // just after it
        {"a" + yen + "x", 2, 1},               // inside a three-byte character
        {"a" + yen + "x", 3, 1},
        {"a" + emoji + "x", 4, 1},             // inside a four-byte character
        {"a" + emoji + "x", 5, 5},
        {"a" + std::string(6, '\x80') + "b", 5, 5},  // no UTF-8: cut where asked
        {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneText::PrefixLength(c.text, c.limit), c.expected) << c.text.size() << " bytes, limit " << c.limit;
}

TEST(PaneText, ALongTextShowsItsBeginningAndSaysHowMuchIsLeft) {
    EnsureMainWindowApp();
    EXPECT_EQ(PaneText::ForPane("short text", 100), "short text");
    const QString shown = PaneText::ForPane(std::string(50, 'a') + "\xE6\x97\xA5" + std::string(47, 'b'), 52);
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(50, u'a'));
    EXPECT_EQ(lines[1], PaneText::kRestNotShown().arg(QLocale().toString(50)));
    EXPECT_TRUE(lines[1].contains(u"50"));
}

TEST(Window1TextPane, AHugeOneLineTextIsShownInPartFromTheRowsBytesAndExportedWhole) {
    // One line, longer than the pane shows, cut inside a three-byte character.
    std::string text = std::string(PaneText::kShownBytes - 1, 'x') + "\xE6\x97\xA5";
    while (text.size() < 3 * PaneText::kShownBytes) text += "one line without end ";
    auto w = OpenPackage({{"Payload/My.app/huge.txt", text}});
    ASSERT_TRUE(w);
    MyIPAListBox& plb = *w->plb();
    ASSERT_EQ(plb.RowCount(), 1);
    ASSERT_EQ(plb.mPicType, 6);

    // The state refers to the row's bytes: the entry is not copied to be shown.
    const EntryRow* row = plb.Row(0);
    EXPECT_EQ(plb.mFixRawData.data(), row->mBytes.data());
    EXPECT_EQ(plb.mFixRawData.size(), text.size());

    const QString shown = w->itmEF()->toPlainText();
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(qsizetype(PaneText::kShownBytes - 1), u'x'));
    EXPECT_EQ(lines[1],
              PaneText::kRestNotShown().arg(QLocale().toString(qulonglong(text.size() - PaneText::kShownBytes + 1))));

    // Exporting writes every byte.
    const auto out = MainWindowScratch() / "huge.txt";
    ASSERT_EQ(plb.DoSavePNG(FolderItem::At(out)), MyIPAListBox::SaveResult::Written);
    EXPECT_EQ(FolderItem(out).ReadAll(), text);
}

}  // namespace
