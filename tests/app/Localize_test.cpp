/*
 * Checks how the Localize accessors find their texts: with no table each returns its English
 * default, an installed QTranslator overrides only the keys it answers, Translations::Install
 * picks a table from a folder by the locale's language, a language named in a call reads that
 * table without touching the user's one, and the menu bar takes its item texts through the same
 * lookup. Each lookup asks the application's translators with context "Localize" and source
 * "Localize." plus the constant's name, and the fixture uninstalls tables on both sides of each
 * test so none leaks into the next.
 */
#include "TestApp.h"

#include "app/Localize.h"
#include "app/MenuBar1.h"
#include "app/Translations.h"

#include <QAction>
#include <QFileInfo>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// A translation table made in the test: two keys, nothing else.
class TwoKeyTable : public QTranslator {
public:
    // Answers only two sources in the "Localize" context; the empty result for anything else
    // counts as no translation, so every other key keeps its English default.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "Localize") != 0) return {};
        if (qstrcmp(source, "Localize.kExportAll") == 0) return QStringLiteral("Alle exportieren...");
        if (qstrcmp(source, "Localize.kDownPar") == 0) return QStringLiteral("Kleiner %");
        return {};
    }
    // The table has no loaded file behind it, so it states that it is not empty.
    bool isEmpty() const override { return false; }
};

// One row per Localize constant: its accessor, which takes a language name (empty for the user's
// language), the constant's name and its English default.
struct Expected {
    QString (*accessor)(const QString&);
    const char* name;
    const char* text;
};

// Must list the constants in the same order as Localize::Constants, since the first test compares
// the two index by index.
const Expected kAll[] = {
    {Localize::kOpenT, "kOpenT", "Open..."},
    {Localize::kFile, "kFile", "File"},
    {Localize::kClose, "kClose", "Close"},
    {Localize::kEdit, "kEdit", "Edit"},
    {Localize::kAboutBrisquel, "kAboutBrisquel", "About Brisquel..."},
    {Localize::kUndo, "kUndo", "Undo"},
    {Localize::kCut, "kCut", "Cut"},
    {Localize::kCopy, "kCopy", "Copy"},
    {Localize::kClear, "kClear", "Clear"},
    {Localize::kSelectAll, "kSelectAll", "Select All"},
    {Localize::kPaste, "kPaste", "Paste"},
    {Localize::kExportOne, "kExportOne", "Export One..."},
    {Localize::kExportAll, "kExportAll", "Export All..."},
    {Localize::kExportChecked, "kExportChecked", "Export Checked..."},
    {Localize::kExportSelected, "kExportSelected", "Export Selected..."},
    {Localize::kExportSelectedasm4a, "kExportSelectedasm4a", "Export Selected as m4a..."},
    {Localize::kExportingT, "kExportingT", "Exporting..."},
    {Localize::kFileName, "kFileName", "File name"},
    {Localize::kExt, "kExt", "Ext."},
    {Localize::kUnzipSize, "kUnzipSize", "Unzip Size"},
    {Localize::kZipSize, "kZipSize", "Zip Size"},
    {Localize::kPreview, "kPreview", "Preview"},
    {Localize::kImage, "kImage", "Image"},
    {Localize::kMask, "kMask", "Mask"},
    {Localize::kChecker, "kChecker", "Checker"},
    {Localize::kBlank, "kBlank", "Blank"},
    {Localize::kColorT, "kColorT", "Color..."},
    {Localize::kSelectBackgroundcolor, "kSelectBackgroundcolor", "Select Background color..."},
    {Localize::kSelectazipipafile, "kSelectazipipafile", "Select a zip/ipa file"},
    {Localize::kUpPar, "kUpPar", "Up %"},
    {Localize::kDownPar, "kDownPar", "Down %"},
};

// The tables of this test folder (next to this source file).
QString DataDir() {
    // __FILE__ is this source's path as compiled, so the data folder is found beside the source
    // rather than beside the test binary.
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data");
}

class LocalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ensures the test application is in place and that no table left by another test is
        // installed.
        TestApp();
        Translations::Uninstall();
    }
    void TearDown() override {
        // Removes the member table in case a test installed it and stopped before removing it,
        // then drops installed tables and the folder set by SetFolder.
        QCoreApplication::removeTranslator(&table);
        Translations::Uninstall();
        Translations::SetFolder({});
    }
    // Installed only by TableWinsForItsKeysOnly; it lives as long as the fixture, so TearDown
    // always removes a live object.
    TwoKeyTable table;
};

TEST_F(LocalizeTest, WithoutTablesEveryTextIsItsEnglishDefault) {
    int count = 0;
    const Localize::Constant* constants = Localize::Constants(&count);
    // Both Localize and the table here must hold exactly 31 constants, so adding one without a row
    // in kAll fails this test.
    ASSERT_EQ(count, 31);
    ASSERT_EQ(std::size(kAll), 31u);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(kAll[i].name);
        EXPECT_STREQ(constants[i].name, kAll[i].name);
        // An empty language name means the user's language; with no table installed each accessor
        // returns its English text.
        EXPECT_EQ(kAll[i].accessor(QString()), QString::fromUtf8(kAll[i].text));
    }
}

TEST_F(LocalizeTest, TableWinsForItsKeysOnly) {
    ASSERT_TRUE(QCoreApplication::installTranslator(&table));
    // The two keys the table answers come from it, while kExportOne and kUpPar fall back to
    // English.
    EXPECT_EQ(Localize::kExportAll(), "Alle exportieren...");
    EXPECT_EQ(Localize::kDownPar(), "Kleiner %");
    EXPECT_EQ(Localize::kExportOne(), "Export One...");
    EXPECT_EQ(Localize::kUpPar(), "Up %");
    // Nothing is cached: removing the table brings the default back.
    QCoreApplication::removeTranslator(&table);
    EXPECT_EQ(Localize::kExportAll(), "Export All...");
}

TEST_F(LocalizeTest, InstallPicksTheUsersLanguageFromTheFolder) {
    const QString folder = DataDir();
    // The data folder has no French table: Install returns false and the texts stay English.
    EXPECT_FALSE(Translations::Install(folder, QLocale(QLocale::French, QLocale::France)));
    EXPECT_EQ(Localize::kOpenT(), "Open...");

    // The German-Austria locale is expected to load the folder's German table; kClose, which that
    // table leaves untranslated, keeps its English text.
    ASSERT_TRUE(Translations::Install(folder, QLocale(QLocale::German, QLocale::Austria)));
    EXPECT_EQ(Localize::kOpenT(), QString::fromUtf8("Öffnen..."));
    EXPECT_EQ(Localize::kUpPar(), "Hoch %");
    EXPECT_EQ(Localize::kClose(), "Close");

    Translations::Uninstall();
    EXPECT_EQ(Localize::kOpenT(), "Open...");
}

TEST_F(LocalizeTest, NamedLanguageReadsThatTable) {
    Translations::SetFolder(DataDir());
    // Naming "de" reads the German table from the folder set above without installing it, which
    // the last check of this test confirms.
    EXPECT_EQ(Localize::kOpenT(QStringLiteral("de")), QString::fromUtf8("Öffnen..."));
    EXPECT_EQ(Localize::kClose(QStringLiteral("de")), "Close");
    EXPECT_EQ(Localize::kOpenT(QStringLiteral("fr")), "Open...");
    // A language is a name, never a path.
    EXPECT_EQ(Localize::kOpenT(QStringLiteral("../data/brisquel_de")), "Open...");
    // The user's language is untouched.
    EXPECT_EQ(Localize::kOpenT(), "Open...");
}

TEST_F(LocalizeTest, MenuTextsFollowTheTableButQuitStaysQuit) {
    // Answers every source with "T:" plus the source, so each menu text shows exactly which key
    // its item asked for.
    class AllKeys : public QTranslator {
    public:
        QString translate(const char*, const char* source, const char*, int) const override {
            return QStringLiteral("T:") + QString::fromUtf8(source);
        }
        bool isEmpty() const override { return false; }
    } everything;
    ASSERT_TRUE(QCoreApplication::installTranslator(&everything));
    // The bar reads its texts when it is built, so it is released and built again with the
    // translator in place.
    MenuBar1::Release();
    MenuBar1* bar = MenuBar1::Instance();
    EXPECT_EQ(bar->Item("FileOpen")->text(), "T:Localize.kOpenT");
    EXPECT_EQ(bar->Item("FileMenu")->text(), "T:Localize.kFile");
    EXPECT_EQ(bar->Item("AboutBrisquel")->text(), "T:Localize.kAboutBrisquel");
    // Quit keeps its literal text and never goes through the table.
    EXPECT_EQ(bar->Item("FileQuit")->text(), "Quit");
    QCoreApplication::removeTranslator(&everything);
    // Building again after the translator is gone gives English texts back; the new bar is handed
    // to the test application so later tests use a live one.
    MenuBar1::Release();
    TestApp()->SetMenuBar(MenuBar1::Instance());
    EXPECT_EQ(MenuBar1::Instance()->Item("FileOpen")->text(), "Open...");
}

}  // namespace
