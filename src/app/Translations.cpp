/*
 * Installs one translation table on the application and answers lookups in any named language,
 * with the installed table, the folder override and a per-language cache of loaded tables held in
 * function-local statics. Install always goes through Uninstall first, so at most one table is
 * installed at a time. LookupIn loads each language's table from Folder() once and caches the
 * result. SetFolder changes where tables are read and empties the cache, so later lookups load
 * again from the new folder.
 */
#include "app/Translations.h"

#include "package/AppPictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <map>
#include <memory>

namespace Translations {

namespace {

// Qt holds only a pointer to an installed translator, so this owner keeps it alive until Uninstall
// removes it from the application and then deletes it.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

// Keeps the split of a key into context and source the same as the lookup
// of the platform layer.
QString Translate(const QTranslator& t, const QString& key, const QString& englishDefault) {
    const int dot = key.lastIndexOf(u'.');
    // The context is the text before the last dot and the source is the whole key:
    // "ExportFailures.kHeading" gives context "ExportFailures". A key with no dot, or whose only
    // dot comes first, falls back to context "Localize".
    const QByteArray context = (dot > 0 ? key.left(dot) : QStringLiteral("Localize")).toUtf8();
    const QByteArray source = key.toUtf8();
    const QString found = t.translate(context.constData(), source.constData());
    // An empty translation counts as missing.
    return found.isEmpty() ? englishDefault : found;
}

QString& Override() {
    static QString folder;
    return folder;
}

// A null entry records a language whose table failed to load, so it is not tried again until
// SetFolder clears the cache.
std::map<QString, std::unique_ptr<QTranslator>>& Cache() {
    static std::map<QString, std::unique_ptr<QTranslator>> cache;
    return cache;
}

}  // namespace

void SetFolder(const QString& folder) {
    Override() = folder;
    // The cached tables came from the old folder.
    Cache().clear();
}

QString Folder() {
    if (!Override().isEmpty()) return Override();
    const FolderItemPtr resources = ResourcesFolder();
    // With no resources folder the result is empty, and Install then returns false.
    if (!resources) return QString();
    return QFile::decodeName(QByteArray::fromStdString(resources->NativePath())) + QStringLiteral("/translations");
}

bool Install(const QString& folder, const QLocale& locale) {
    // Uninstalling first means a failing Install leaves no table installed.
    Uninstall();
    if (folder.isEmpty() || !QCoreApplication::instance()) return false;
    auto t = std::make_unique<QTranslator>();
    if (!t->load(locale, QStringLiteral("brisquel"), QStringLiteral("_"), folder)) return false;
    if (!QCoreApplication::installTranslator(t.get())) return false;
    // Ownership moves here only once installation succeeded; on any failure t deletes the
    // translator on return.
    Installed() = std::move(t);
    return true;
}

void Uninstall() {
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
}

QString LookupIn(const QString& language, const QString& key, const QString& englishDefault) {
    // A language code names a file: accept only letters, digits, '_' and '-'.
    for (QChar c : language) {
        // Only ASCII letters and digits pass, so "pt_BR" is accepted, while "../de" is refused at
        // its '.'. An empty code also passes.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-') return englishDefault;
    }
    auto& cache = Cache();
    auto it = cache.find(language);
    if (it == cache.end()) {
        auto t = std::make_unique<QTranslator>();
        // A table that fails to load is cached as null.
        if (!t->load(QStringLiteral("brisquel_") + language, Folder())) t.reset();
        it = cache.emplace(language, std::move(t)).first;
    }
    if (!it->second) return englishDefault;
    return Translate(*it->second, key, englishDefault);
}

}  // namespace Translations
