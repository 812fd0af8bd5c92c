/*
 * Resolve first tries the path as encoded. Only when that path is missing and contains U+FFFD does
 * it rebuild the path from the root, component by component. Each component that exists is kept,
 * and a missing one is replaced by the single folder entry whose decoded name equals the shown
 * text. No match, or more than one, returns the path as written.
 */
#include "app/ShownPath.h"

#include <QFile>

#include <system_error>

namespace ShownPath {

namespace {

std::filesystem::path AsWritten(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// symlink_status makes a dangling link count as existing; on error the status is "not found", so
// the result is false.
bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The one entry of folder that Qt shows as name; empty when none or several.
std::filesystem::path EntryShownAs(const std::filesystem::path& folder, const QString& name) {
    std::filesystem::path found;
    std::error_code ec;
    // An iteration error ends the loop and keeps any entry found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (QFile::decodeName(QByteArray::fromStdString(it->path().filename().string())) != name) continue;
        // Two entries that decode to the same text are ambiguous, so neither is chosen.
        if (!found.empty()) return {};
        found = it->path();
    }
    return found;
}

}  // namespace

std::filesystem::path Resolve(const QString& path) {
    const std::filesystem::path written = AsWritten(path);
    // A path without replacement characters is returned as written even when it does not exist.
    if (Exists(written) || !path.contains(QChar::ReplacementCharacter)) return written;
    std::filesystem::path real = written.root_path();
    for (const std::filesystem::path& part : written.relative_path()) {
        std::filesystem::path next = real / part;
        if (!Exists(next)) {
            const QString shown = QFile::decodeName(QByteArray::fromStdString(part.string()));
            // For a relative path the first folder searched is "." and only the filename is kept,
            // so the result stays relative; e.g. "a/<U+FFFD>.txt" searches "a" once "a" exists.
            const std::filesystem::path match = EntryShownAs(real.empty() ? "." : real, shown);
            if (match.empty()) return written;
            next = real.empty() ? match.filename() : match;
        }
        real = next;
    }
    return real;
}

}  // namespace ShownPath
