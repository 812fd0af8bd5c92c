// Looks up an interface text by its key ("Localize.kExportAll",
// "PicCC.kZoomIn") in the installed Qt translation tables. The part before the
// last dot is the translation context, the whole key the source text; when no
// loaded table has the key the English default is returned.
#pragma once

#include <QString>

QString LocalizedText(const QString& key, const QString& englishDefault);
