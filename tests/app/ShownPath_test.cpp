/*
 * Checks that ShownPath::Resolve turns a path as Qt shows it, decoded from bytes by
 * QFile::decodeName, back into the real file's path, even when the name's bytes are not valid
 * UTF-8. Files with such names are made in a temporary folder, and each case resolves the shown
 * form and compares it with the expected path.
 */
#include "app/ShownPath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// How Qt shows a path: what a file dialog hands back for it.
QString Shown(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

}  // namespace

TEST(ShownPath, NamesThatAreNoUtf8AreFoundAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root(QFile::encodeName(dir.path()).toStdString());
    // The names are raw bytes that are not valid UTF-8, so their shown form differs from the bytes
    // on disk.
    const fs::path cafe = root / "caf\xe9.ipa";
    const fs::path nested = root / "d\xe9j\xe0" / "\x8c\xf8\x89\xca.zip";
    // These two names are expected to look alike once shown, so Resolve cannot tell them apart and
    // keeps the shown form encoded as it is.
    const fs::path twinA = root / "tw\xe9.ipa", twinB = root / "tw\xe8.ipa";
    const fs::path plain = root / "plain.ipa";
    fs::create_directory(root / "d\xe9j\xe0");
    // Each file gets two bytes of content; only its existence matters to Resolve here.
    for (const fs::path& p : {cafe, nested, twinA, twinB, plain}) std::ofstream(p, std::ios::binary) << "PK";

    struct Case {
        const char* what;
        fs::path real;
        fs::path resolved;
    };
    const Case cases[] = {
        {"a Latin-1 name", cafe, cafe},
        {"a Shift_JIS name in a Latin-1 folder", nested, nested},
        {"a name in UTF-8 as it is", plain, plain},
        {"a missing file as written", root / "missing.ipa", root / "missing.ipa"},
        // Two names shown alike: neither is guessed.
        {"one of two names shown alike", twinA, fs::path(QFile::encodeName(Shown(twinA)).toStdString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownPath::Resolve(Shown(c.real)), c.resolved);
    }
}
