#include "kit/UnZipFileInfoMBS.h"

QDateTime UnZipFileInfoMBS::DosDateToLocal(std::uint32_t dos)
{
    const int year = 1980 + static_cast<int>((dos >> 25) & 0x7f);
    const int month = static_cast<int>((dos >> 21) & 0x0f);
    const int day = static_cast<int>((dos >> 16) & 0x1f);
    const int hour = static_cast<int>((dos >> 11) & 0x1f);
    const int minute = static_cast<int>((dos >> 5) & 0x3f);
    const int second = static_cast<int>(dos & 0x1f) * 2;

    // Roll the time over by whole days first, then build the wall-clock time:
    // adding seconds to midnight would shift by an hour on a DST change day.
    const int totalSecs = hour * 3600 + minute * 60 + second;  // < 2 days
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1 + totalSecs / 86400);
    const QTime time = QTime::fromMSecsSinceStartOfDay((totalSecs % 86400) * 1000);
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // A time the clocks skipped when moving forward (written where or when no
    // change was made): keep its fields, at the offset in force the day before.
    const int offset = QDateTime(date, time, Qt::UTC).addDays(-1).toLocalTime().offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}
