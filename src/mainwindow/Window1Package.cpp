// Opening a package into the window and its information pane.
#include "mainwindow/Window1.h"

#include "app/ExceptionTrap.h"
#include "entrylist/AheadPictures.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/PictureDecoders.h"
#include "ui/BackdropCanvas.h"
#include "mainwindow/WindowText.h"
#include "package/PackageListing.h"
#include "package/ipaIconModule.h"

#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

#include <optional>

namespace {

// The store record's texts are UTF-8.
QString Text(const std::string& s) { return QString::fromUtf8(s); }

// Shows the busy cursor for as long as it lives.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Holds the list's painting back while rows are added, whatever happens.
struct UpdatesHeld {
    explicit UpdatesHeld(QWidget* w) : mW(w) { mW->setUpdatesEnabled(false); }
    ~UpdatesHeld() { mW->setUpdatesEnabled(true); }
    QWidget* mW;
};

QString DateText(const QDateTime& date) {
    if (!date.isValid()) return QString();
    const QLocale locale;
    return locale.toString(date.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(date.time(), QLocale::ShortFormat);
}

}  // namespace

void Window1::ExtractZip(const FolderItemPtr& item, std::optional<PrefetchedPackage> prefetched) {
    if (!item) return;
    std::optional<BusyCursor> busy;
    if (item->Length() >= kBusyCursorBytes) busy.emplace();
    mFile = item;
    const QString name = QString::fromStdString(item->Name());
    setWindowTitle(name);
    mFileName = ReducedPackageName(name);

    // This window's own scratch folders (never shared with another window).
    mPlb->CreatePackageFolders(mFileName);
    mPlb->DeleteConvertFiles(false);

    // Running out of memory in a step is reported once (for the whole opening)
    // and ends that step; the window keeps what it has and stays usable.
    bool reported = false;
    PackageListing listing;
    PrefetchedPackage ahead;  // what was made while the package was read ahead
    ExceptionTrap::RunReportingOnce("opening the package", reported, [&] {
        if (!prefetched) {
            listing = ReadPackageListing(*item);
            return;
        }
        if (prefetched->failure) std::rethrow_exception(prefetched->failure);
        ahead = std::move(*prefetched);
        listing = std::move(ahead.listing);
    });
    prefetched.reset();
    mGlobalCommentST->setText(QStringLiteral("Global Comment: ") + QString::fromUtf8(listing.comment));
    mFileCountST->setText(QStringLiteral("File Count: ") + QString::number(listing.count));

    mPlb->RemoveAllRows();
    ExceptionTrap::RunReportingOnce("opening the package", reported, [&] {
        UpdatesHeld held(mPlb);
        // A package's entries share a handful of time stamps; each text is made
        // once. Keyed by the stamp's fields: hashing a local date and time would
        // read the system's time zone for each row.
        QHash<qint64, QString> dateTexts;
        for (ListedEntry& e : listing.entries) {
            const QString readSize = e.opened ? QString::number(e.bytes.size()) : QString();
            const QString path = e.opened ? EntryRow::NameText(e.storedPath) : QString();
            // Every root artwork shows "jpg", whichever letter case it is stored in.
            const bool artwork = e.opened && EqualsNoCase(e.storedPath, "iTunesArtwork");
            const QString ext = artwork ? QStringLiteral("jpg") : EntryRow::NameText(e.name.extension);
            const qint64 stamp = e.date.isValid()
                                     ? e.date.date().toJulianDay() * 86'400'000 + e.date.time().msecsSinceStartOfDay()
                                     : -1;
            auto date = dateTexts.constFind(stamp);
            if (date == dateTexts.cend()) date = dateTexts.insert(stamp, DateText(e.date));
            const int r = mPlb->AddEntryRow(EntryRow::NameText(e.name.lastPart), ext, readSize,
                                            QString::number(e.compressedSize), *date, path, std::move(e.bytes));
            if (EntryRow* row = mPlb->Row(r)) {
                row->mStoredName = std::move(e.name.lastPart);
                row->mStoredPath = std::move(e.storedPath);
            }
        }
    });
    listing.entries = {};  // their bytes are the rows' now
    if (auto* pictures = std::any_cast<AheadPictures>(&ahead.extra)) mPlb->AdoptAheadPictures(std::move(*pictures));
    if (listing.artworkRow >= mPlb->RowCount()) listing.artworkRow = -1;
    if (listing.metadataRow >= mPlb->RowCount()) listing.metadataRow = -1;

    mAppNameST->setText(name);
    mAppInfoST->setText(QString());

    if (listing.metadataRow >= 0) {
        ExceptionTrap::RunReportingOnce("reading the store information", reported, [&] {
            if (ahead.info) {
                mInfo = std::move(ahead.info);
            } else {
                mInfo = std::make_unique<ipaInfoClass>(item);
                if (EntryRow* row = mPlb->Row(listing.metadataRow)) mInfo->SetInfo(row->mBytes);
            }
            ListupInfoData();
        });
    }

    if (listing.artworkRow >= 0) ExceptionTrap::RunReportingOnce("making the icon", reported, [&] {
        if (EntryRow* row = mPlb->Row(listing.artworkRow)) {
            if (PicturePtr pic = ahead.artwork ? ahead.artwork : JPEGStringToPictureMBS(row->mBytes, true)) {
                const bool shine = mInfo && ipaIconModule::NeedsShine(mInfo->mSoftwareIconNeedsShine);
                const int w = mArtwrk->width(), h = mArtwrk->height();
                PicturePtr icon = ahead.icon && ahead.iconShine == shine && ahead.icon->Width() == w &&
                                          ahead.icon->Height() == h
                                      ? ahead.icon
                                      : ipaIconModule::MakeAppIconFromPicture(pic, shine, w, h);
                if (icon) mArtwrk->SetBackdrop(icon);
                mPlb->WriteArtworkCopy(row->mBytes);
            }
        }
    });
    ahead = {};  // the artwork's pixels are not needed any more

    if (mPlb->RowCount() > 0) mPlb->SetCurrentRow(0);
    for (int i = 0; i < mPlb->RowCount(); ++i)
        if (AheadPictures::ShownAtOpening(mPlb->Cell(i, 0))) mPlb->SetCurrentRow(i);
    mPlb->DropAheadPictures();
    mPlb->SettleLayout();
}

void Window1::ListupInfoData() {
    if (!mInfo) return;
    const ipaInfoClass& i = *mInfo;
    if (mItmLb) FillMetadataRows();  // otherwise when the table is built
    mAppNameST->setText(Text(i.mAppName));
    const QStringList lines = {
        QStringLiteral("Category: ") + Text(i.mGenre),
        QStringLiteral("Released: ") + Text(ShortReleaseDate(i.mReleaseDate)),
        QStringLiteral("Seller: ") + Text(i.mArtistName),
        Text(i.mCopyright),
        QStringLiteral("Version:  ") + Text(i.mVersion),
        Text(i.mPriceDisplay),
    };
    mAppInfoST->setText(lines.join(u'\n'));
}

void Window1::FillMetadataRows() {
    if (!mInfo || !mItmLb) return;
    const ipaInfoClass& i = *mInfo;
    const std::pair<const char*, QString> rows[] = {
        {"itemId", QString::number(i.mAppID)},
        {"appleId", Text(i.mAppleID)},
        {"appName", Text(i.mAppName)},
        {"artistName", Text(i.mArtistName)},
        {"buyParams", Text(i.mBuyParams)},
        {"copyright", Text(i.mCopyright)},
        {"genre", Text(i.mGenre)},
        {"genreId", QString::number(i.mGenreId)},
        {"price", QString::number(i.mPrice)},
        {"priceDisplay", Text(i.mPriceDisplay)},
        {"purchaseDate", Text(i.mPurchaseDate)},
        {"releaseDate", Text(i.mReleaseDate)},
        {"software57x57URL", Text(i.mSoftware57x57URL)},
        {"softwareIconNeedsShine", Text(i.mSoftwareIconNeedsShine)},
        {"url", Text(i.mURL)},
    };
    for (const auto& [key, value] : rows) {
        auto* row = new QTreeWidgetItem(mItmLb);
        row->setText(0, QString::fromLatin1(key));
        row->setText(1, value);
    }
}
