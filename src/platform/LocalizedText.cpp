#include "platform/LocalizedText.h"

#include <QCoreApplication>

QString LocalizedText(const QString& key, const QString& englishDefault) {
    const int dot = key.lastIndexOf(u'.');
    const QByteArray context = (dot > 0 ? key.left(dot) : QStringLiteral("Localize")).toUtf8();
    const QByteArray source = key.toUtf8();
    const QString found = QCoreApplication::translate(context.constData(), source.constData());
    // translate() hands back the source text itself when no table has it.
    if (found.isEmpty() || found == key) return englishDefault;
    return found;
}
