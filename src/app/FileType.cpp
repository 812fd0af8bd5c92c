/*
 * Derives the extension list, the dialog filter and name matching from the extensions joined by
 * semicolons.
 */
#include "app/FileType.h"

QStringList FileType::ExtensionList() const {
    return Extensions.split(u';', Qt::SkipEmptyParts);
}

QString FileType::NameFilter() const {
    QStringList patterns;
    for (const QString& e : ExtensionList()) patterns << QStringLiteral("*.") + e;
    return Name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

bool FileType::Matches(const QString& fileName) const {
    for (const QString& e : ExtensionList()) {
        // The length test rejects a name that is nothing but the extension, such as ".zip".
        if (fileName.endsWith(u'.' + e, Qt::CaseInsensitive) && fileName.size() > e.size() + 1) return true;
    }
    return false;
}
