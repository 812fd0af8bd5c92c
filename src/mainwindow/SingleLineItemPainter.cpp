#include "mainwindow/SingleLineItemPainter.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <cstring>

namespace {

// The style whose cell painting this repeats; a subclass, a proxy, a style
// sheet or another style may paint cells differently.
bool IsFusion(const QStyle* style) { return std::strcmp(style->metaObject()->className(), "QFusionStyle") == 0; }

}  // namespace

SingleLineItemPainter::SingleLineItemPainter() = default;
SingleLineItemPainter::~SingleLineItemPainter() = default;

const QTextLayout* SingleLineItemPainter::Layout(const Key& key) {
    if (auto it = mLayouts.constFind(key); it != mLayouts.cend()) return it->get();
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, Qt::Alignment(key.alignment)));
    auto layout = std::make_shared<QTextLayout>(key.text, key.font);
    layout->setTextOption(textOption);
    // Keeps the shaped glyphs past endLayout(): drawing would shape the text again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(key.width);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout->createLine().isValid();
    layout->endLayout();
    if (!oneLine || line.naturalTextWidth() > key.width) return nullptr;  // broken or elided
    if (mLayouts.size() >= kKeptLayouts) mLayouts.clear();
    return mLayouts.insert(key, std::move(layout))->get();
}

bool SingleLineItemPainter::Paint(QPainter* painter, const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!IsFusion(style)) return false;
    if (option.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasDecoration)) return false;
    // The focus frame is drawn over the text and the editing frame under it.
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
    if (option.direction != Qt::LeftToRight) return false;

    // Without its text the style lays the cell out without measuring any text;
    // the text rectangle does not depend on the text.
    QStyleOptionViewItem bare = option;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    if (option.text.isEmpty()) {
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        return true;
    }

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget).adjusted(margin, 0, -margin, 0);
    const QTextLayout* layout = Layout({option.text, option.font, textRect.width(), int(option.displayAlignment)});
    if (!layout) return false;
    const int top = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                        layout->boundingRect().size().toSize(), textRect).top();
    if (layout->lineAt(0).height() + top <= textRect.top()) return false;  // the style leaves it out

    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    QPalette::ColorGroup group = QPalette::Normal;
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout->draw(painter, QPointF(textRect.x(), top));
    painter->restore();
    return true;
}
