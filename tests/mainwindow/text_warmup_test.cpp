// The text warm-up start-up runs while it waits: it must draw in the fonts the
// main window's texts use (a font it missed would leave its first use to the
// first paint), and stop as soon as the wait is over.
#include "MainWindowTestEnv.h"

#include "entrylist/MyIPAListBox.h"
#include "mainwindow/TextWarmup.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

TEST(TextWarmup, DrawsInEveryFontTheWindowsTextsUse) {
    EnsureMainWindowApp();
    Window1 w;
    std::set<QString> warmed;
    for (const TextWarmup::Sample& s : TextWarmup::Samples()) warmed.insert(s.font.key());
    const std::vector<std::pair<const char*, QWidget*>> controls = {
        {"list", w.plb()},
        {"list heading", w.plb()->header()},
        {"menu bar", w.menuBar()},
        {"comment", w.GlobalCommentST()},
        {"file count", w.FileCountST()},
        {"picture information", w.InfoST()},
        {"application name", w.AppNameST()},
        {"application information", w.AppInfoST()},
        {"Preview", w.viewBB(0)},
        {"Image", w.viewBB(1)},
        {"Mask", w.viewBB(2)},
        {"background", w.BackTypeBB()},
    };
    for (const auto& [what, control] : controls) EXPECT_EQ(warmed.count(control->font().key()), 1u) << what;
}

TEST(TextWarmup, DrawsOnlyWhileTheWaitLasts) {
    EnsureMainWindowApp();
    const int samples = int(TextWarmup::Samples().size());
    ASSERT_GT(samples, 3);
    // How many times the wait is still on, and how often the warm-up must ask:
    // once before each sample it draws, and once more for the answer that
    // ends it.
    for (int yes : {0, 1, 3, samples - 1, samples, samples + 4}) {
        int asked = 0;
        TextWarmup::Run([&] { return asked++ < yes; });
        EXPECT_EQ(asked, std::min(yes + 1, samples)) << yes;
    }
    TextWarmup::Run(nullptr);  // no test: nothing to wait for
}
