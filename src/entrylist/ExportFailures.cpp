/*
 * Collects pairs of file name and reason, in the order they are added, and turns them into one
 * message under a heading. The reason texts and the heading come from LocalizedText, each under a
 * key named after the class and the member, with the English wording as the default.
 */
#include "entrylist/ExportFailures.h"

#include "platform/LocalizedText.h"

// Duplicates are kept, and each one is shown.
void ExportFailures::Add(const QString& name, const QString& reason) { mItems.append({name, reason}); }

// The other's failures follow this one's, in their own order.
void ExportFailures::Append(const ExportFailures& other) { mItems.append(other.mItems); }

QString ExportFailures::Message() const {
    QString text = kHeading();
    // Example: the heading, then "\nicon.png: the file could not be written". With no failures the
    // message is the heading alone.
    for (const Failure& f : mItems) text += QStringLiteral("\n") + f.name + QStringLiteral(": ") + f.reason;
    return text;
}

QString ExportFailures::kHeading() {
    return LocalizedText("ExportFailures.kHeading", "These files could not be exported:");
}
QString ExportFailures::kNotWritten() {
    return LocalizedText("ExportFailures.kNotWritten", "the file could not be written");
}
QString ExportFailures::kNotCopied() {
    return LocalizedText("ExportFailures.kNotCopied", "the file could not be copied");
}
QString ExportFailures::kNotConverted() {
    return LocalizedText("ExportFailures.kNotConverted", "the sound could not be converted");
}
QString ExportFailures::kNoSound() {
    return LocalizedText("ExportFailures.kNoSound", "no sound that can be converted");
}
QString ExportFailures::kNotRenamed() {
    return LocalizedText("ExportFailures.kNotRenamed", "converted, but left under its working name");
}
QString ExportFailures::kUnsafeName() {
    return LocalizedText("ExportFailures.kUnsafeName", "not a plain file name; skipped");
}
QString ExportFailures::kNoFreeName() {
    return LocalizedText("ExportFailures.kNoFreeName", "no free file name in the folder");
}
QString ExportFailures::kNotExtracted() {
    return LocalizedText("ExportFailures.kNotExtracted", "the entry could not be extracted");
}
