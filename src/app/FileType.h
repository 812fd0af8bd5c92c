// A kind of document as the open and save dialogs offer it: a name, the
// file-name extensions without dots joined by ";", and the Mac type and
// creator codes (always empty here).
#pragma once

#include <QString>
#include <QStringList>

class FileType {
public:
    QString Name;
    QString Extensions;  // "zip;ipa"
    QString MacType;
    QString MacCreator;

    QStringList ExtensionList() const;
    // The dialog filter: "zipipa (*.zip *.ipa)".
    QString NameFilter() const;
    // True when fileName ends in "." + one of the extensions, in any letter case.
    bool Matches(const QString& fileName) const;
};
