/*
 * Holds the texts as (name, English default) pairs, and each accessor reaches its pair by a fixed
 * position in that table. Get builds the key "Localize." + name and hands it to Lookup. Lookup
 * picks the current language or a named language's table. Constants exposes the same table with
 * its length. The accessors are tied to the table by position, so inserting, removing or
 * reordering an entry changes which text every later accessor returns.
 */
#include "app/Localize.h"

#include "app/Translations.h"
#include "platform/LocalizedText.h"

namespace Localize {

namespace {

// Kept in the order of the accessors; the .ts tables use these names too.
constexpr Constant kConstants[] = {
    {"kOpenT", "Open..."},
    {"kFile", "File"},
    {"kClose", "Close"},
    {"kEdit", "Edit"},
    {"kAboutBrisquel", "About Brisquel..."},
    {"kUndo", "Undo"},
    {"kCut", "Cut"},
    {"kCopy", "Copy"},
    {"kClear", "Clear"},
    {"kSelectAll", "Select All"},
    {"kPaste", "Paste"},
    {"kExportOne", "Export One..."},
    {"kExportAll", "Export All..."},
    {"kExportChecked", "Export Checked..."},
    {"kExportSelected", "Export Selected..."},
    {"kExportSelectedasm4a", "Export Selected as m4a..."},
    {"kExportingT", "Exporting..."},
    {"kFileName", "File name"},
    {"kExt", "Ext."},
    {"kUnzipSize", "Unzip Size"},
    {"kZipSize", "Zip Size"},
    {"kPreview", "Preview"},
    {"kImage", "Image"},
    {"kMask", "Mask"},
    {"kChecker", "Checker"},
    {"kBlank", "Blank"},
    {"kColorT", "Color..."},
    {"kSelectBackgroundcolor", "Select Background color..."},
    {"kSelectazipipafile", "Select a zip/ipa file"},
    {"kUpPar", "Up %"},
    {"kDownPar", "Down %"},
};

// index is a position in kConstants (0 to 30); e.g. Get(4, {}) looks up key
// "Localize.kAboutBrisquel" with default "About Brisquel...". Names are plain ASCII, so
// QLatin1String is enough; defaults are decoded as UTF-8.
QString Get(int index, const QString& language) {
    const Constant& c = kConstants[index];
    return Lookup(QStringLiteral("Localize.") + QLatin1String(c.name), QString::fromUtf8(c.englishDefault),
                  language);
}

}  // namespace

// Both branches get the English default, so a key missing from a table still yields readable text.
// An empty language asks the current-language lookup; any other code goes to that language's
// table.
QString Lookup(const QString& key, const QString& englishDefault, const QString& language) {
    if (language.isEmpty()) return LocalizedText(key, englishDefault);
    return Translations::LookupIn(language, key, englishDefault);
}

// count may be null, and then only the table is returned; otherwise it receives 31, the number of
// entries.
const Constant* Constants(int* count) {
    if (count) *count = int(std::size(kConstants));
    return kConstants;
}

// Each accessor's number is its entry's position in kConstants, so the two lists must move
// together.
QString kOpenT(const QString& l) { return Get(0, l); }
QString kFile(const QString& l) { return Get(1, l); }
QString kClose(const QString& l) { return Get(2, l); }
QString kEdit(const QString& l) { return Get(3, l); }
QString kAboutBrisquel(const QString& l) { return Get(4, l); }
QString kUndo(const QString& l) { return Get(5, l); }
QString kCut(const QString& l) { return Get(6, l); }
QString kCopy(const QString& l) { return Get(7, l); }
QString kClear(const QString& l) { return Get(8, l); }
QString kSelectAll(const QString& l) { return Get(9, l); }
QString kPaste(const QString& l) { return Get(10, l); }
QString kExportOne(const QString& l) { return Get(11, l); }
QString kExportAll(const QString& l) { return Get(12, l); }
QString kExportChecked(const QString& l) { return Get(13, l); }
QString kExportSelected(const QString& l) { return Get(14, l); }
QString kExportSelectedasm4a(const QString& l) { return Get(15, l); }
QString kExportingT(const QString& l) { return Get(16, l); }
QString kFileName(const QString& l) { return Get(17, l); }
QString kExt(const QString& l) { return Get(18, l); }
QString kUnzipSize(const QString& l) { return Get(19, l); }
QString kZipSize(const QString& l) { return Get(20, l); }
QString kPreview(const QString& l) { return Get(21, l); }
QString kImage(const QString& l) { return Get(22, l); }
QString kMask(const QString& l) { return Get(23, l); }
QString kChecker(const QString& l) { return Get(24, l); }
QString kBlank(const QString& l) { return Get(25, l); }
QString kColorT(const QString& l) { return Get(26, l); }
QString kSelectBackgroundcolor(const QString& l) { return Get(27, l); }
QString kSelectazipipafile(const QString& l) { return Get(28, l); }
QString kUpPar(const QString& l) { return Get(29, l); }
QString kDownPar(const QString& l) { return Get(30, l); }

}  // namespace Localize
