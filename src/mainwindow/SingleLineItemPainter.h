// Paints a one-line item view cell as the Fusion style does, with one text
// layout instead of the style's three (it lays the text out to measure it,
// again to elide it, and once more to draw it).
#pragma once

class QPainter;
class QStyleOptionViewItem;

class SingleLineItemPainter {
public:
    // Paints the cell of an option filled by the delegate's initStyleOption and
    // returns true, or paints nothing and returns false when the cell is not a
    // plain left-to-right line of text that fits (eliding, several lines,
    // icons, wrapping, focus or editing frames, right-to-left, or a style that
    // paints cells its own way): the caller then paints it the usual way.
    static bool Paint(QPainter* painter, const QStyleOptionViewItem& option);
};
