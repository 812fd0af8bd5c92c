// What an export could not write, gathered so that the user hears about it
// once, at the end of the command, and never takes a failure for success.
#pragma once

#include <QList>
#include <QString>

class ExportFailures {
public:
    struct Failure {
        QString name;    // the file (or entry) name
        QString reason;  // why it was not written
    };

    void Add(const QString& name, const QString& reason);
    void Append(const ExportFailures& other);
    bool IsEmpty() const { return mItems.isEmpty(); }
    int Count() const { return int(mItems.size()); }
    const QList<Failure>& Items() const { return mItems; }

    // The text shown to the user: a heading, then "name: reason" per line.
    QString Message() const;

    // The reasons, as the user reads them.
    static QString kNotWritten();
    static QString kNotCopied();
    static QString kNotConverted();
    static QString kNoSound();
    static QString kNotRenamed();
    static QString kUnsafeName();
    static QString kNoFreeName();
    static QString kNotExtracted();
    static QString kHeading();

private:
    QList<Failure> mItems;
};
