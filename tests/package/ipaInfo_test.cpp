// The package metadata record: file-name fields, XML and binary metadata.
#include <gtest/gtest.h>

#include "package/ipaInfoClass.h"
#include "platform/PrivateTemp.h"
#include "plist/BplistBaseClass.h"
#include "plist/BplistTestWriter.h"

using namespace bptest;

namespace {

// Builds a record from a name inside a folder that does not exist, so only the file name feeds the
// fields under test.
ipaInfoClass Named(const std::string& name) { return ipaInfoClass(FolderItem::At("/nonexistent-brisquel/" + name)); }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The application name is the file name with its first ".ipa", in any letter case, removed; ".zip"
// stays. The version is "v" plus the last space-separated word before the final ".ipa", taken only
// when that word is made of digits and dots, as "1..2" is; "2b", "-1", "." and the empty word
// after a trailing space give none. In "a.ipa b 2.ipa" the first ".ipa" goes, leaving "a b 2.ipa",
// and the word "2" gives "v2".
TEST(ipaInfo, FileNameGivesAppNameAndVersion) {
    struct { const char* name; const char* app; const char* version; } cases[] = {
        {"Foo 1.2.3.ipa", "Foo 1.2.3", "v1.2.3"}, {"Foo.ipa", "Foo", ""},
        {"Foo 2b.ipa", "Foo 2b", ""},             {"My App 10.ipa", "My App 10", "v10"},
        {"Foo  1.0.ipa", "Foo  1.0", "v1.0"},     {"Foo 1.0 .ipa", "Foo 1.0 ", ""},
        {"Foo.IPA", "Foo", ""},                   {"Foo 3.zip", "Foo 3.zip", ""},
        {"Foo 1.0.IPA", "Foo 1.0", "v1.0"},       {"Foo .ipa.ipa", "Foo .ipa", ""},
        {"a.ipa b 2.ipa", "a b 2.ipa", "v2"},     {"Foo 1..2.ipa", "Foo 1..2", "v1..2"},
        {"Foo ..ipa", "Foo .", ""},               {"Foo -1.ipa", "Foo -1", ""},
    };
    for (const auto& c : cases) {
        const ipaInfoClass info = Named(c.name);
        EXPECT_EQ(info.mFileName, c.name);
        EXPECT_EQ(info.mAppName, c.app) << c.name;
        EXPECT_EQ(info.mVersion, c.version) << c.name;
    }
}

// A real 1234-byte file shows that the size comes from the file. The release date starts as a
// fixed non-empty mark rather than an empty string, and mReaded, the price and the artwork start
// at zero or null.
TEST(ipaInfo, InitialFieldsAndFileSize) {
    auto dir = PrivateTemp::MakeUniqueFolder("ipainfo-test");
    ASSERT_NE(dir, nullptr);
    auto file = dir->Child("App 1.0.ipa");
    ASSERT_TRUE(file->WriteAll(std::string(1234, 'x')));
    ipaInfoClass info(file);
    EXPECT_EQ(info.mFile, file);
    EXPECT_EQ(info.mFileSize, 1234u);
    EXPECT_EQ(info.mReleaseDate, "\xE2\x80\x9C");
    EXPECT_EQ(info.mReaded, 0);
    EXPECT_EQ(info.mPrice, 0u);
    EXPECT_TRUE(info.mGenre.empty());
    EXPECT_TRUE(info.mStoreURL.empty());
    EXPECT_EQ(info.mArtwork, nullptr);
    dir->DeleteTree();
}

// XML metadata with an escaped ampersand, a nested account dict, a real price, two dates, an empty
// string and a subgenre array, under the same keys as MetadataTree.
const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>artistName</key>
	<string>Maker &amp; Co</string>
	<key>buyParams</key>
	<string>productType=C&amp;price=0</string>
	<key>com.apple.iTunesStore.downloadInfo</key>
	<dict>
		<key>accountInfo</key>
		<dict>
			<key>AppleID</key>
			<string>someone@example.com</string>
		</dict>
	</dict>
	<key>copyright</key>
	<string>© 2020 Maker</string>
	<key>genre</key>
	<string>Games</string>
	<key>genreId</key>
	<integer>6014</integer>
	<key>ItemName</key>
	<string>Great Game</string>
	<key>itemId</key>
	<integer>123456789</integer>
	<key>price</key>
	<real>0.99</real>
	<key>priceDisplay</key>
	<string></string>
	<key>purchaseDate</key>
	<date>2020-01-02T03:04:05Z</date>
	<key>releaseDate</key>
	<date>2019-12-31T00:00:00Z</date>
	<key>softwareIconNeedsShine</key>
	<true/>
	<key>softwareIcon57x57URL</key>
	<string>https://example.com/icon.png</string>
	<key>softwareVersionBundleId</key>
	<string>com.example.game</string>
	<key>subgenres</key>
	<array>
		<dict>
			<key>genre</key>
			<string>Arcade</string>
			<key>genreId</key>
			<integer>7003</integer>
		</dict>
	</array>
	<key>url</key>
	<string>https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?id=123456789</string>
</dict>
</plist>
)";

// The same metadata as written by a binary writer.
NodePtr MetadataTree() {
    return Dict({
        {"artistName", Str("Maker & Co")},
        {"buyParams", Str("productType=C&price=0")},
        {"com.apple.iTunesStore.downloadInfo", Dict({{"accountInfo", Dict({{"AppleID", Str("someone@example.com")}})}})},
        {"copyright", Utf16(std::string("\x00\xA9\x00 \x00" "2\x00" "0\x00" "2\x00" "0\x00 \x00M\x00" "a\x00k\x00" "e\x00r", 24))},
        {"genre", Str("Games")},
        {"genreId", Int(6014)},
        {"ItemName", Str("Great Game")},
        {"itemId", Int(123456789)},
        {"price", Real(0.99)},
        {"priceDisplay", Str("")},
        {"purchaseDate", Str("2020-01-02T03:04:05Z")},
        {"releaseDate", Str("2019-12-31T00:00:00Z")},
        {"softwareIconNeedsShine", Bool(true)},
        {"softwareIcon57x57URL", Str("https://example.com/icon.png")},
        {"softwareVersionBundleId", Str("com.example.game")},
        {"subgenres", Array({Dict({{"genre", Str("Arcade")}, {"genreId", Int(7003)}})})},
        {"url", Str("https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?id=123456789")},
    });
}

// These are the fields that the XML and the binary forms must fill alike. ItemName replaces the
// application name taken from "Game 1.0.ipa", while the version "v1.0" from the file name stays. A
// price of 0.99 truncates to 0. The store address is kStoreURLPrefix plus the text after
// "WebObjects/", and "&amp;" arrives as a plain '&'.
void ExpectCommonFields(const ipaInfoClass& info) {
    EXPECT_EQ(info.mReaded, 1);
    EXPECT_EQ(info.mArtistName, "Maker & Co");
    EXPECT_EQ(info.mBuyParams, "productType=C&price=0");
    EXPECT_EQ(info.mCopyright, "\xC2\xA9 2020 Maker");
    EXPECT_EQ(info.mGenre, "Games");
    EXPECT_EQ(info.mGenreId, 6014u);
    EXPECT_EQ(info.mAppName, "Great Game");
    EXPECT_EQ(info.mAppID, 123456789u);
    EXPECT_EQ(info.mPrice, 0u);
    EXPECT_EQ(info.mReleaseDate, "2019-12-31T00:00:00Z");
    EXPECT_TRUE(BplistBaseClass::SameKey(info.mSoftwareIconNeedsShine, "true"));
    EXPECT_EQ(info.mSoftware57x57URL, "https://example.com/icon.png");
    EXPECT_EQ(info.mSoftwareVersionBundleId, "com.example.game");
    EXPECT_EQ(info.mURL, "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?id=123456789");
    EXPECT_EQ(info.mStoreURL, std::string(ipaInfoClass::kStoreURLPrefix) + "MZStore.woa/wa/viewSoftware?id=123456789");
    EXPECT_EQ(info.mVersion, "v1.0");
}

// A <date> element arrives as its own text, the same as the plain string given in the binary form.
TEST(ipaInfo, XmlMetadata) {
    ipaInfoClass info = Named("Game 1.0.ipa");
    info.SetInfo(kXml);
    ExpectCommonFields(info);
    EXPECT_EQ(info.mPriceDisplay, "<string/>");  // an empty element stores its own markup
    EXPECT_EQ(info.mPurchaseDate, "2020-01-02T03:04:05Z");
    EXPECT_EQ(info.mAppleID, "");  // nested dicts are not read in XML
}

// Write serializes the tree as a binary plist. Here nested dicts are read too: the nested "genre"
// does not replace the top-level one, while a key found only nested is filled.
TEST(ipaInfo, BinaryMetadataKeepsTopLevelValues) {
    ipaInfoClass info = Named("Game 1.0.ipa");
    info.SetInfo(Write(MetadataTree()));
    ExpectCommonFields(info);  // "genre" stays "Games", not the nested "Arcade"
    EXPECT_EQ(info.mPriceDisplay, "");
    EXPECT_EQ(info.mAppleID, "someone@example.com");  // only nested: fills the field
}

// Overwriting the first six bytes with "BPLIST" shows that the binary magic is recognized in any
// letter case. The nested "GENRE" and the lower-case "itemName" show that keys are matched without
// regard to case as well.
TEST(ipaInfo, BinaryNestedKeyStillFillsAfterCapitalMagic) {
    std::string data = Write(Dict({{"sub", Dict({{"GENRE", Str("Arcade")}})}, {"itemName", Str("X")}}));
    data.replace(0, 6, "BPLIST");
    ipaInfoClass info = Named("a.ipa");
    info.SetInfo(data);
    EXPECT_EQ(info.mGenre, "Arcade");
    EXPECT_EQ(info.mAppName, "X");
}

// A byte-order mark or a space before the declaration, empty input, the five bytes "bplis" and
// JSON are all rejected without storing anything. Every call still counts in mReaded, and the
// release date keeps its initial mark.
TEST(ipaInfo, NotMetadataStoresNothing) {
    const std::string inputs[] = {"\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</string></dict></plist>",
                                  " <?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</string></dict></plist>",
                                  "", "bplis", "{\"genre\": \"G\"}"};
    ipaInfoClass info = Named("a.ipa");
    for (const auto& in : inputs) info.SetInfo(in);
    EXPECT_EQ(info.mReaded, 5);
    EXPECT_EQ(info.mGenre, "");
    EXPECT_EQ(info.mReleaseDate, "\xE2\x80\x9C");
}

TEST(ipaInfo, XmlFaultsDoNotStop) {
    struct { const char* xml; const char* genre; const char* artist; } cases[] = {
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</str", "", ""},
        {"<?xml version=\"1.0\"?><plist/>", "", ""},
        {"<?xml version=\"1.0\"?><plist><array><string>G</string></array></plist>", "", ""},
        {"<?xml version=\"1.0\"?><plist><DICT><key>genre</key><string>G</string></DICT></plist>", "G", ""},
        {"<?xml version=\"1.0\"?><plist><dict><key/><string>x</string><key>genre</key><string>G</string></dict></plist>", "G", ""},
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</string><key>artistName</key></dict></plist>", "G", ""},
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><false/><key>artistName</key><TRUE/></dict></plist>", "false", "true"},
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><dict><key>a</key><string>b</string></dict></dict></plist>", "", ""},
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><data/></dict></plist>", "<data/>", ""},
        {"<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>a</string><key>GENRE</key><string>b</string></dict></plist>", "b", ""},
    };
    // Each case is {XML, expected genre, expected artist}. A document cut off mid-element stores
    // nothing, not even the genre read before the cut. An empty plist or a top-level array stores
    // nothing. Element names match in any case, so <DICT> works and <TRUE/> gives "true". An empty
    // key is skipped, a trailing key with no value is dropped, a dict as a value is not stored, an
    // empty non-string element stores its markup, and a repeated key in another case overwrites,
    // so "b" wins.
    for (const auto& c : cases) {
        ipaInfoClass info = Named("a.ipa");
        info.SetInfo(c.xml);
        EXPECT_EQ(info.mReaded, 1);
        EXPECT_EQ(info.mGenre, c.genre) << c.xml;
        EXPECT_EQ(info.mArtistName, c.artist) << c.xml;
    }
}

TEST(ipaInfo, XmlNodesOtherThanElements) {
    // Comments, processing instructions, CDATA and loose text are nodes like
    // elements: the value is whatever node follows the key.
    struct { const char* body; const char* genre; } cases[] = {
        {"<plist><!-- c --><dict><key>genre</key><string>x</string></dict></plist>", ""},
        {"<plist><dict><key>genre</key><!-- c --><string>x</string></dict></plist>", "<!-- c -->"},
        {"<plist><dict><key>genre</key><string><!-- c -->x</string></dict></plist>", " c "},
        {"<plist><dict><key>genre</key><string><![CDATA[x<y]]></string></dict></plist>", "x<y"},
        {"<plist><dict><key>genre</key>loose &amp; text<string>x</string></dict></plist>", "loose &amp; text"},
        {"<plist><dict><key>genre</key><string b=\"1&amp;\"/></dict></plist>", "<string b=\"1&amp;\"/>"},
        {"<plist><dict><key>genre</key><string>  padded  </string></dict></plist>", "  padded  "},
        {"<plist><dict><key>genre</key><?pi data?><key>b</key><true/></dict></plist>", "<?pi data?>"},
        {"<plist><dict><key>genre</key><p:x xmlns:p='u'/></dict></plist>", "<p:x xmlns:p=\"u\"/>"},
        {"<plist><dict><key>genre</key><string>1</string></dict><dict><key>genre</key><string>2</string></dict></plist>", "1"},
        {"<!DOCTYPE plist [<!ENTITY e \"EE\">]><plist><dict><key>genre</key><string>x&e;y</string></dict></plist>", "xEEy"},
    };
    // The first node under <plist> must be the dict, so a leading comment leaves it unread. A
    // string's value is its first child, so " c " comes out and not "x". CDATA comes out raw,
    // loose text keeps its escapes, and other nodes store their markup with attributes in double
    // quotes. Surrounding spaces stay, a second dict's genre does not replace the first, and an
    // internal entity is expanded.
    for (const auto& c : cases) {
        ipaInfoClass info = Named("a.ipa");
        info.SetInfo(std::string("<?xml version=\"1.0\"?>") + c.body);
        EXPECT_EQ(info.mGenre, c.genre) << c.body;
    }
}

TEST(ipaInfo, XmlReadingEndsAtTheBounds) {
    // "genre" comes before a value that nests or counts nodes past the
    // bounds, "artistName" after it: reading ends in between, and a value
    // cut short is not taken.
    auto deep = [](int n) { return "<key>a</key>" + Repeat("<array>", n) + Repeat("</array>", n); };
    auto flat = [](int n) { return "<key>a</key><array>" + Repeat("<a/>", n) + "</array>"; };
    auto attributes = [](int n) {
        std::string tag = "<key>a</key><string";
        for (int i = 0; i < n; ++i) tag += " a" + std::to_string(i) + "='>'";
        return tag + "/>";
    };
    // The limits these cases find are 512 levels of nesting, 100,000 nodes in the whole document
    // (the dict's own nodes included) and 256 attributes on one element; one step past any of them
    // ends reading before artistName.
    struct { std::string value; const char* artist; } cases[] = {
        {deep(510), "M"},      // plist, dict and 510 arrays: 512 deep
        {deep(511), ""},
        {deep(100000), ""},
        {flat(99987), "M"},    // the text "M" is the 100,000th node
        {flat(99988), ""},
        {"<key>a</key><string/>" + Repeat("<!---->", 200000), ""},  // nodes of the dict itself
        {flat(1000000), ""},
        {attributes(256), "M"},
        {attributes(257), ""},
        {attributes(100000), ""},
    };
    for (const auto& c : cases) {
        ipaInfoClass info = Named("a.ipa");
        info.SetInfo("<?xml version=\"1.0\"?><plist><dict><key>genre</key><string>G</string>" + c.value +
                     "<key>artistName</key><string>M</string></dict></plist>");
        EXPECT_EQ(info.mGenre, "G") << c.value.size();
        EXPECT_EQ(info.mArtistName, c.artist) << c.value.size();
    }
}

TEST(ipaInfo, XmlLongValuesComeWhole) {
    // Values longer than the pieces the text is read in.
    const std::string longText = Repeat("0123456789", 50000) + "&amp;" + Repeat("abcdefghij", 20000);
    ipaInfoClass info = Named("a.ipa");
    info.SetInfo("<?xml version=\"1.0\"?><plist><dict><key>copyright</key><string>" + longText +
                 "</string><key>genre</key><string>G</string></dict></plist>");
    EXPECT_EQ(info.mCopyright, Repeat("0123456789", 50000) + "&" + Repeat("abcdefghij", 20000));
    EXPECT_EQ(info.mGenre, "G");
}

TEST(ipaInfo, StoreAddressAndNumbers) {
    ipaInfoClass info = Named("a.ipa");
    // mStoreURL is kStoreURLPrefix plus the text between the first "WebObjects/", matched in any
    // case, and the next one or the end of the address. That gives "a" here, nothing when the
    // address has no such part, and "tail" for the lower-case form.
    info.SetPlistItem("URL", "x/WebObjects/a/WebObjects/b");
    EXPECT_EQ(info.mStoreURL, std::string(ipaInfoClass::kStoreURLPrefix) + "a");
    info.SetPlistItem("url", "https://example.com/app");
    EXPECT_EQ(info.mStoreURL, ipaInfoClass::kStoreURLPrefix);
    info.SetPlistItem("url", "x/webobjects/tail");
    EXPECT_EQ(info.mStoreURL, std::string(ipaInfoClass::kStoreURLPrefix) + "tail");
    info.SetPlistItem("price", "abc");
    EXPECT_EQ(info.mPrice, 0u);
    info.SetPlistItem("unknownKey", "5");
    // NumberValue reads the leading number as a real, truncates it and clamps it to the 32-bit
    // range. So "12abc" gives 12, "1e3" gives 1000, "-5" gives 0, and "99999999999" or a 401-digit
    // number gives the largest value. Text that begins with a space or spells inf or nan gives 0.
    struct { std::string text; std::uint32_t value; } numbers[] = {
        {"12", 12},   {"12abc", 12}, {"3.9", 3},          {"1e3", 1000},        {"-5", 0},
        {"", 0},      {"abc", 0},    {"4294967295", 4294967295u}, {"99999999999", 4294967295u},
        {"+7", 7},    {"1e999", 4294967295u},
        // Too small for a Double is 0, not the largest value; "inf" and "nan" spell no number.
        {"1e-400", 0}, {"0.5", 0},   {"inf", 0},          {"Infinity", 0},      {"nan", 0},
        {"-inf", 0},  {" 5", 0},     {".5e1", 5},         {"1" + std::string(400, '0'), 4294967295u},
        {"0." + std::string(400, '0') + "1", 0},
    };
    for (const auto& n : numbers) EXPECT_EQ(ipaInfoClass::NumberValue(n.text), n.value) << n.text;
}

// The second dict has no price, so the price keeps 3 from the first call while the genre is
// overwritten; a field missing from later data is not cleared.
TEST(ipaInfo, SecondCallOverwritesAndCounts) {
    ipaInfoClass info = Named("a.ipa");
    info.SetInfo(Write(Dict({{"genre", Str("A")}, {"price", Int(3)}})));
    info.SetInfo(Write(Dict({{"genre", Str("B")}})));
    EXPECT_EQ(info.mReaded, 2);
    EXPECT_EQ(info.mGenre, "B");
    EXPECT_EQ(info.mPrice, 3u);
}

TEST(ipaInfo, DamagedBinaryKeepsWhatWasRead) {
    std::string data = Write(Dict({{"genre", Str("A")}, {"artistName", Str("M")}}));
    // A binary plist ends in a 32-byte trailer, and the 5 bytes before it are the offset table,
    // one byte for each of the five objects: the dict, two keys and two values.
    data.resize(data.size() - 32 - 5);  // table and trailer gone: the forward pass reads the objects
    ipaInfoClass info = Named("a.ipa");
    info.SetInfo(data);
    EXPECT_EQ(info.mGenre, "A");
    EXPECT_EQ(info.mArtistName, "M");
}

}  // namespace
