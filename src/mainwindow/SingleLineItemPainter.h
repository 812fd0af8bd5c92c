// Paints a one-line item view cell as the Fusion style does, with one text
// layout instead of the style's three (it lays the text out to measure it,
// again to elide it, and once more to draw it). Laid-out lines are kept, so a
// list painted again, or a column repeating its texts, shapes each text once.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;
class QStyleOptionViewItem;
class QTextLayout;

class SingleLineItemPainter {
public:
    SingleLineItemPainter();
    ~SingleLineItemPainter();

    // Paints the cell of an option filled by the delegate's initStyleOption and
    // returns true, or paints nothing and returns false when the cell is not a
    // plain left-to-right line of text that fits (eliding, several lines,
    // icons, wrapping, focus or editing frames, right-to-left, or a style that
    // paints cells its own way): the caller then paints it the usual way.
    bool Paint(QPainter* painter, const QStyleOptionViewItem& option);

    // Laid-out lines kept at most; the store is emptied when it is full.
    static constexpr int kKeptLayouts = 1024;
    int KeptLayouts() const { return int(mLayouts.size()); }

private:
    struct Key {
        QString text;
        QFont font;
        int width;
        int alignment;
        bool operator==(const Key& o) const {
            return width == o.width && alignment == o.alignment && text == o.text && font == o.font;
        }
    };
    friend size_t qHash(const Key& k, size_t seed) noexcept {
        return qHashMulti(seed, k.text, k.font, k.width, k.alignment);
    }

    // The line laid out for key, or nil when the text breaks or does not fit.
    const QTextLayout* Layout(const Key& key);

    QHash<Key, std::shared_ptr<const QTextLayout>> mLayouts;
};
