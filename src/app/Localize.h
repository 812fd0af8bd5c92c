// The program's translatable interface texts. Each accessor looks its key
// ("Localize." + its own name) up in the loaded translation tables and falls
// back to the English default. The language argument is empty for the user's
// current language (what every caller passes); a language code such as "de"
// asks the table of that language in the resources folder.
// Nothing is cached: a text is looked up each time it is used.
#pragma once

#include <QString>

namespace Localize {

// The lookup under every accessor: key, English default, language.
QString Lookup(const QString& key, const QString& englishDefault, const QString& language = {});

QString kOpenT(const QString& language = {});
QString kFile(const QString& language = {});
QString kClose(const QString& language = {});
QString kEdit(const QString& language = {});
QString kAboutBrisquel(const QString& language = {});
QString kUndo(const QString& language = {});
QString kCut(const QString& language = {});
QString kCopy(const QString& language = {});
QString kClear(const QString& language = {});
QString kSelectAll(const QString& language = {});
QString kPaste(const QString& language = {});
QString kExportOne(const QString& language = {});
QString kExportAll(const QString& language = {});
QString kExportChecked(const QString& language = {});
QString kExportSelected(const QString& language = {});
QString kExportSelectedasm4a(const QString& language = {});
QString kExportingT(const QString& language = {});
QString kFileName(const QString& language = {});
QString kExt(const QString& language = {});
QString kUnzipSize(const QString& language = {});
QString kZipSize(const QString& language = {});
QString kPreview(const QString& language = {});
QString kImage(const QString& language = {});
QString kMask(const QString& language = {});
QString kChecker(const QString& language = {});
QString kBlank(const QString& language = {});
QString kColorT(const QString& language = {});
QString kSelectBackgroundcolor(const QString& language = {});
QString kSelectazipipafile(const QString& language = {});
QString kUpPar(const QString& language = {});
QString kDownPar(const QString& language = {});

// Every constant as (name, English default), in the module's order.
struct Constant {
    const char* name;
    const char* englishDefault;
};
const Constant* Constants(int* count);

}  // namespace Localize
