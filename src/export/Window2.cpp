#include "export/Window2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QThread>
#include <QWindow>

#include "app/Localize.h"
#include "entrylist/EntryKind.h"
#include "entrylist/ExportNaming.h"
#include "entrylist/MyIPAListBox.h"
#include "kit/JapaneseText.h"
#include "kit/PictureDecoders.h"
#include "kit/QTMovieExporterMBS.h"

namespace {

QPointer<Window2>& TheSheet() {
    static QPointer<Window2> sheet;
    return sheet;
}

// Margin kept on both sides by the controls anchored left and right.
constexpr int kSideMargin = 10;
// How long an export waits for the window system to put the sheet on screen.
constexpr int kExposeWaitMs = 3000;

// Lets the windows be drawn: paint, expose and the like, but no user input,
// which could start another command inside the export.
void LetWindowsPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QLabel* MakeLabel(QWidget* parent, const QString& text, int pointSize, bool bold) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();  // the system font
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    return label;
}

QString NameOf(const FolderItem& item) { return QString::fromStdString(item.Name()); }

void AddNamingFailure(ExportFailures& failures, const QString& name, ExportNaming::Status status) {
    failures.Add(name, status == ExportNaming::Status::NoFreeName ? ExportFailures::kNoFreeName()
                                                                  : ExportFailures::kUnsafeName());
}

}  // namespace

Window2* Window2::Instance() {
    QPointer<Window2>& sheet = TheSheet();
    if (!sheet) sheet = new Window2();
    return sheet;
}

void Window2::AttachTo(MyIPAListBox* plb, QWidget* window) {
    if (!plb) return;
    QPointer<QWidget> owner(window);
    plb->mBatchExport = [owner](MyIPAListBox& list, const FolderItemPtr& folder, std::int32_t mode) {
        return Window2::Instance()->ExportAll(&list, owner.data(), folder, mode);
    };
}

Window2::Window2() : QDialog(nullptr) {
    Layout();
    CreateControls();
}

void Window2::Layout() {
    // A sheet has no title bar: it hangs from its window's top edge.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QString());
    resize(320, 100);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setSizeGripEnabled(false);
}

void Window2::CreateControls() { _CreateControls0(); }

void Window2::_CreateControls0() {
    mExportPB = new QProgressBar(this);
    mExportPB->setObjectName(QStringLiteral("ExportPB"));
    mExportPB->setGeometry(10, 60, 300, 20);
    mExportPB->setRange(0, 0);
    mExportPB->setValue(0);
    mExportPB->setEnabled(true);

    mNameST = MakeLabel(this, QStringLiteral("Export..."), 11, false);
    mNameST->setObjectName(QStringLiteral("nameST"));
    mNameST->setGeometry(10, 40, 300, 20);

    mExST = MakeLabel(this, Localize::kExportingT(), 12, true);
    mExST->setObjectName(QStringLiteral("exST"));
    mExST->setGeometry(10, 14, 300, 20);

    // Tab order as created: the progress bar and the name first, the heading last.
    setTabOrder(mExportPB, mNameST);
    setTabOrder(mNameST, mExST);
}

void Window2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Anchored left, top and right: the controls keep their margins and grow.
    const int w = qMax(0, event->size().width() - 2 * kSideMargin);
    for (QWidget* c : {static_cast<QWidget*>(mExportPB), static_cast<QWidget*>(mNameST),
                       static_cast<QWidget*>(mExST)})
        if (c) c->resize(w, c->height());
}

void Window2::paintEvent(QPaintEvent*) {
    // Without a frame of its own the sheet needs an edge against its window.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Window2::closeEvent(QCloseEvent* event) {
    // The sheet goes when its export ends, not before.
    if (mExporting) event->ignore();
    else QDialog::closeEvent(event);
}

bool Window2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        PlaceOver(parentWidget());
    return QDialog::eventFilter(watched, event);
}

void Window2::PlaceOver(const QWidget* window) {
    if (!window) return;
    const QPoint top = window->mapToGlobal(QPoint(0, 0));
    move(top.x() + (window->width() - width()) / 2, top.y());
}

void Window2::ShowAttached(QWidget* window) {
    if (window && parentWidget() != window) setParent(window, windowFlags());
    if (window) window->installEventFilter(this);
    PlaceOver(window);
    show();
    raise();
    // A window that is shown is drawn only once the window system has mapped
    // and exposed it; until then every repaint is dropped.
    QElapsedTimer clock;
    clock.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMs) {
        LetWindowsPaint();
        QThread::msleep(2);
    }
    LetWindowsPaint();
}

ExportFailures Window2::ExportAll(MyIPAListBox* plb, QWidget* window, const FolderItemPtr& folder,
                                  std::int32_t mode) {
    ExportFailures failures;
    mCheckOnly = mode;
    mExportCounter = 0;
    mNextNumber.clear();
    const int n = plb ? plb->RowCount() : 0;
    mExportPB->setRange(0, n);
    mExportPB->setValue(0);
    mExporting = true;
    ShowAttached(window);

    for (int i = 0; i < n && folder; ++i) {
        mExportPB->setValue(mExportPB->value() + 1);
        mExportPB->repaint();
        LetWindowsPaint();

        bool taken = true;
        if (mode == 1) taken = plb->IsChecked(i);
        else if (mode == 2 || mode == 3) taken = plb->IsRowSelected(i);
        if (!taken) continue;

        if (mode == 3) {
            plb->GetIPAPicture(i);
            if (plb->mFixPicFile) {
                ExportAsM4A(plb->mFixPicFile, folder, failures);
            } else if (plb->mPicType == kPicMedia) {
                failures.Add(plb->Cell(i, 0), ExportFailures::kNotExtracted());
            }
            continue;
        }
        ExportRow(*plb, i, folder, failures);
    }

    if (plb) {
        // The rows exported have replaced the current-entry state: the current
        // row is made current again, so the window decodes and shows it anew.
        const int current = plb->CurrentRow();
        if (current >= 0) {
            plb->SetCurrentRow(current);
        } else {
            // Without a current row the user's selection stays as it is; the
            // state is cleared so that no command acts on an exported row.
            plb->ClearEntryState();
            emit plb->Change();
        }
    }

    mExporting = false;
    if (window) window->removeEventFilter(this);
    close();
    // Each export shows a freshly made sheet.
    if (TheSheet() == this) TheSheet() = nullptr;
    deleteLater();
    return failures;
}

void Window2::ExportRow(MyIPAListBox& plb, int row, const FolderItemPtr& folder, ExportFailures& failures) {
    PicturePtr pic = plb.GetIPAPicture(row);
    const FolderItemPtr file = plb.mFixPicFile;
    const bool haveFile = file && file->Exists();
    if (pic) {
        const QString name = plb.Cell(row, 0);
        mNameST->setText(name);
        mNameST->repaint();
        if (haveFile) {
            CopyInto(*file, *folder, failures);
            return;
        }
        ExportNaming::Status status;
        FolderItemPtr target = FreeChild(*folder, name.toStdString(), &status);
        if (!target) {
            AddNamingFailure(failures, name, status);
            return;
        }
        if (plb.DoSavePNG(target) == MyIPAListBox::SaveResult::Failed)
            failures.Add(NameOf(*target), ExportFailures::kNotWritten());
        return;
    }
    if (haveFile) {
        CopyInto(*file, *folder, failures);
    } else if (plb.mPicType == kPicMedia) {
        // A sound or movie whose scratch file could not be written.
        failures.Add(plb.Cell(row, 0), ExportFailures::kNotExtracted());
    }
}

FolderItemPtr Window2::FreeChild(const FolderItem& folder, const std::string& name, ExportNaming::Status* status) {
    std::string key = folder.NativePath();
    key += '\0';
    key += name;
    return ExportNaming::FreeChild(folder, name, status, &mNextNumber[key]);
}

void Window2::CopyInto(const FolderItem& file, const FolderItem& folder, ExportFailures& failures) {
    const std::string name = file.Name();
    ExportNaming::Status status;
    FolderItemPtr target = FreeChild(folder, name, &status);
    if (!target) {
        AddNamingFailure(failures, QString::fromStdString(name), status);
        return;
    }
    if (!file.CopyFileTo(*target)) failures.Add(NameOf(*target), ExportFailures::kNotCopied());
}

void Window2::ExportAsM4A(const FolderItemPtr& src, const FolderItemPtr& folder, ExportFailures& failures) {
    if (!src || !folder) return;
    // A picture (the artwork's copy) is passed over.
    if (IsPictureFileMBS(*src)) return;
    std::string name = src->Name();
    // The exporter first: without the media libraries nothing can be told
    // about the file's sound either.
    QTMovieExporterMBS exporter;
    exporter.Progress = 1;
    if (!exporter.OpenExporter("mpg4", "appl")) {
        failures.Add(QString::fromStdString(name), ExportFailures::kNotConverted());
        return;
    }
    if (!IsMovieFileMBS(*src) || !QTMovieExporterMBS::HasAudioStream(*src)) {
        failures.Add(QString::fromStdString(name), ExportFailures::kNoSound());
        return;
    }

    name = JapaneseText::NameToUTF8(name);
    // The sources are entries named with a four-character extension: exactly
    // that is replaced.
    QString outName = QString::fromStdString(name);
    outName.chop(qMin<qsizetype>(4, outName.size()));
    outName += QStringLiteral(".m4a");

    ++mExportCounter;
    const QString workName = QStringLiteral("%1.m4a").arg(mExportCounter, 4, 10, QLatin1Char('0'));
    ExportNaming::Status status;
    // An existing file of the working name is kept: the working file takes a numbered name then.
    FolderItemPtr working = FreeChild(*folder, workName.toStdString(), &status);
    if (!working) {
        AddNamingFailure(failures, workName, status);
        return;
    }
    if (!exporter.ConvertMovieToFile(*src, *working, "M4A ", "hook", 0)) {
        QString why = ExportFailures::kNotConverted();
        if (!exporter.LastError.empty()) why += QStringLiteral(" (") + QString::fromStdString(exporter.LastError) + ')';
        failures.Add(outName, why);
        return;
    }
    if (outName == NameOf(*working)) return;
    FolderItemPtr target = FreeChild(*folder, outName.toStdString(), &status);
    if (!target) {
        AddNamingFailure(failures, outName, status);
        return;
    }
    if (!working->Rename(target->Name()))
        failures.Add(outName, ExportFailures::kNotRenamed() + QStringLiteral(" ") + NameOf(*working));
}
