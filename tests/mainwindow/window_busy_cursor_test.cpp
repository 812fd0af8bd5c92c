// The busy cursor shows while a package opens only when the package is large
// enough for the opening to take a noticeable time.
#include "MainWindowTestEnv.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Records the application's override cursor when the window's title is set,
// which happens while the package is opening.
class CursorWhileOpening : public QObject {
public:
    std::optional<Qt::CursorShape> seen;  // nullopt: no override cursor
    bool titled = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowTitleChange) {
            titled = true;
            const QCursor* c = QGuiApplication::overrideCursor();
            seen = c ? std::optional(c->shape()) : std::nullopt;
        }
        return QObject::eventFilter(o, e);
    }
};

struct BusyCase {
    const char* what;
    std::uint64_t payload;
    std::optional<Qt::CursorShape> cursor;
};

TEST(Window1BusyCursor, OnlyWhileALargePackageOpens) {
    EnsureMainWindowApp();
    const BusyCase cases[] = {
        {"small package", 16, std::nullopt},
        {"package past the size", Window1::kBusyCursorBytes, Qt::WaitCursor},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = MainWindowScratch() / "Busy 1.0.ipa";
        ASSERT_TRUE(WriteTestZip(path, {{"Payload/Busy.app/data.bin", std::string(c.payload, 'b'), false}}));
        Window1 w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        CursorWhileOpening spy;
        w.installEventFilter(&spy);
        w.ExtractZip(FolderItem::At(path));
        ASSERT_TRUE(spy.titled);
        EXPECT_EQ(spy.seen, c.cursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // restored after opening
    }
}

}  // namespace
