// The translation tables of the interface texts: Qt .qm files named
// brisquel_<language>.qm (brisquel_de.qm, brisquel_pt_BR.qm) in the
// "translations" folder of the program's resources. A table holds the keys
// ("Localize.kExportAll") as source texts under the context before the last dot.
#pragma once

#include <QLocale>
#include <QString>

namespace Translations {

// The resources' translations folder: the build tree's, else the installed
// one, unless SetFolder() named another.
QString Folder();
void SetFolder(const QString& folder);  // empty: back to the resources'

// Loads the table that suits locale from folder and installs it on the
// application, replacing the one installed earlier. False (and nothing
// installed) when there is no table for that locale: texts stay English.
bool Install(const QString& folder, const QLocale& locale = QLocale());
// Removes the installed table.
void Uninstall();

// The text for key from the table of one named language in Folder(); the
// English default when that table or the key is missing.
QString LookupIn(const QString& language, const QString& key, const QString& englishDefault);

}  // namespace Translations
