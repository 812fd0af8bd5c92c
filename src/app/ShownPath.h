// Paths that come back from Qt as text (a file dialog's choice). A name that
// is no valid UTF-8 reaches Qt's text with replacement characters and cannot
// be turned back into its bytes, so such a path names a file that does not
// exist; the real one is found by how Qt shows the names of its folder.
#pragma once

#include <QString>

#include <filesystem>

namespace ShownPath {

// The path of the file that path, as Qt shows it, stands for: the path as
// written when it exists; otherwise each component that is missing as written
// is the single entry of its folder that Qt shows under that name. The path
// as written when no such single entry is found.
std::filesystem::path Resolve(const QString& path);

}  // namespace ShownPath
