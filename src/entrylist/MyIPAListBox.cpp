#include "entrylist/MyIPAListBox.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/PrivateTemp.h"

namespace {

constexpr int kColumnWidths[MyIPAListBox::kColumnCount] = {170, 40, 78, 78, 0, 0};

}  // namespace

MyIPAListBox::MyIPAListBox(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(kColumnCount);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < kColumnCount; ++c) setColumnWidth(c, kColumnWidths[c]);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No sort column until the user clicks a heading: rows stay in archive order.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    header()->setSortIndicatorShown(true);

    connect(this, &QTreeWidget::currentItemChanged, this, &MyIPAListBox::OnCurrentMoved);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &MyIPAListBox::OnSelectionChanged);
    RegisterMenuHandlers();
}

// ---------------------------------------------------------------- rows

EntryRow* MyIPAListBox::Row(int row) const {
    if (row < 0 || row >= topLevelItemCount()) return nullptr;
    return dynamic_cast<EntryRow*>(topLevelItem(row));
}

int MyIPAListBox::AddEntryRow(const QString& name, const QString& ext, const QString& readSize,
                              const QString& zipSize, const QString& dateTime,
                              const QString& path, std::string bytes) {
    auto* item = new EntryRow(mNextSerial++);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemNeverHasChildren);
    item->setText(0, name);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, ext);
    item->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
    item->setText(2, readSize);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, zipSize);
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(4, dateTime);
    item->setTextAlignment(4, Qt::AlignHCenter | Qt::AlignVCenter);
    item->setText(5, path);
    item->mBytes = std::move(bytes);
    item->mDecoded = false;
    addTopLevelItem(item);
    // Searching for the item would make opening a package quadratic in its rows.
    const int last = topLevelItemCount() - 1;
    return topLevelItem(last) == item ? last : indexOfTopLevelItem(item);
}

void MyIPAListBox::RemoveAllRows() {
    // The kept bytes may be a row's own.
    mFixRawData.clear();
    clear();
    mLastCurrent = nullptr;
    mPictureCacheBytes = 0;
    mAhead.clear();
}

QString MyIPAListBox::Cell(int row, int column) const {
    const EntryRow* r = Row(row);
    return r ? r->text(column) : QString();
}

void MyIPAListBox::SetCell(int row, int column, const QString& text) {
    if (EntryRow* r = Row(row)) r->setText(column, text);
}

bool MyIPAListBox::IsChecked(int row) const {
    const EntryRow* r = Row(row);
    return r && r->checkState(0) == Qt::Checked;
}

void MyIPAListBox::SetChecked(int row, bool checked) {
    if (EntryRow* r = Row(row)) r->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool MyIPAListBox::IsRowSelected(int row) const {
    const EntryRow* r = Row(row);
    return r && r->isSelected();
}

EntryRow* MyIPAListBox::CurrentEntry() const {
    QTreeWidgetItem* item = currentItem();
    if (!item || !item->isSelected()) return nullptr;
    return dynamic_cast<EntryRow*>(item);
}

int MyIPAListBox::CurrentRow() const {
    EntryRow* row = CurrentEntry();
    return row ? indexOfTopLevelItem(row) : -1;
}

void MyIPAListBox::SettleLayout() {
    executeDelayedItemsLayout();
    // Showing or hiding the scroll bar is a queued call of the scroll area's.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MyIPAListBox::SetCurrentRow(int row) {
    mChangeRaised = false;
    if (EntryRow* r = Row(row)) {
        setCurrentItem(r, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToItem(r);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    // Setting the row that is current already changes nothing in the view, but
    // the window relies on hearing about it (to show the entry anew).
    if (!mChangeRaised) RaiseChange(CurrentEntry());
}

void MyIPAListBox::OnCurrentMoved() {
    // Rows are told apart by identity, not by index: sorting moves rows
    // without a word, so an index remembered before a sort names another row.
    EntryRow* now = CurrentEntry();
    if (now != mLastCurrent) RaiseChange(now);
}

void MyIPAListBox::OnSelectionChanged() {
    KeepCurrentAmongSelected();
    OnCurrentMoved();
}

void MyIPAListBox::KeepCurrentAmongSelected() {
    // Ctrl+click on the current row deselects it while others stay selected:
    // the nearest selected row below it (else above) becomes current, so that
    // the preview, Copy and Export One act on a row that is selected.
    QTreeWidgetItem* current = currentItem();
    if (!current || current->isSelected()) return;
    const int from = indexOfTopLevelItem(current);
    QTreeWidgetItem* nearest = nullptr;
    for (int i = from + 1; i < topLevelItemCount() && !nearest; ++i)
        if (topLevelItem(i)->isSelected()) nearest = topLevelItem(i);
    for (int i = from - 1; i >= 0 && !nearest; --i)
        if (topLevelItem(i)->isSelected()) nearest = topLevelItem(i);
    if (nearest) setCurrentItem(nearest, 0, QItemSelectionModel::NoUpdate);
}

void MyIPAListBox::RaiseChange(EntryRow* current) {
    mLastCurrent = current;
    // Without a current row nothing may act on the entry shown last: Copy and
    // the exports would otherwise work on a row that is no longer selected.
    if (!current) ClearEntryState();
    mChangeRaised = true;
    emit Change();
}

void MyIPAListBox::ClearEntryState() {
    mFixPic = nullptr;
    mFixMsk = nullptr;
    mFixPicFile = nullptr;
    mFixPicFileFailed = false;
    mFixRawData.clear();
}

bool MyIPAListBox::Event_DragRow(int) const { return false; }

void MyIPAListBox::startDrag(Qt::DropActions) {
    // Nothing is dragged out of the entry list.
    for (QTreeWidgetItem* item : selectedItems())
        if (!Event_DragRow(indexOfTopLevelItem(item))) return;
}

// ---------------------------------------------------------------- scratch folders

bool MyIPAListBox::CreatePackageFolders(const QString& fileName) {
    // Each window gets a new private folder of its own: two packages whose
    // names reduce to the same text, or one package opened twice, never share.
    mScratchParent = PrivateTemp::MakeUniqueFolder("package");
    if (!mScratchParent) {
        mIpfFolder = nullptr;
        mOpfFolder = nullptr;
        return false;
    }
    std::string base = fileName.toStdString();
    if (!FolderItem::IsPlainName(base)) base = "package";
    mIpfFolder = mScratchParent->Child(base + "ORG");
    const bool orgMade = mIpfFolder && mIpfFolder->CreateAsFolder();
    mOpfFolder = mScratchParent->Child(base);
    const bool tempMade = mOpfFolder && mOpfFolder->CreateAsFolder();
    return orgMade && tempMade;
}

void MyIPAListBox::DeleteConvertFiles(bool deleteFolders) {
    if (mOpfFolder) mOpfFolder->DeleteItems();
    if (deleteFolders && mOpfFolder) mOpfFolder->Delete();
    if (mIpfFolder) mIpfFolder->DeleteItems();
    if (deleteFolders && mIpfFolder) mIpfFolder->Delete();
    // The window's own folder goes too, but only when nothing else is left in it.
    if (deleteFolders && mScratchParent) mScratchParent->Delete();
}

bool MyIPAListBox::WriteArtworkCopy(const std::string& jpegBytes) {
    mArtWrkFile = mOpfFolder ? mOpfFolder->Child("iTunesArtwork.jpg") : nullptr;
    return mArtWrkFile && mArtWrkFile->WriteAll(jpegBytes);
}
