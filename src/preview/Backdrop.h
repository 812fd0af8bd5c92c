// What the picture view shows under its picture: a plain colour or the
// checkerboard of 16-pixel squares fixed to the canvas's top-left corner
// (#CCCCCC where the square's column plus row is even, #DDDDDD where odd),
// kept as ready rows so that drawing the picture can blend straight over them.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

class Backdrop {
public:
    static Backdrop Plain(QRgb colour, int width);
    static Backdrop Checkerboard(int width);

    int Width() const { return mWidth; }
    // The backdrop's row at canvas row y (y >= 0): Width() opaque pixels.
    // Rows that look alike give the same pointer.
    const QRgb* Row(int y) const { return mRows[mChecker ? size_t((y / 16) % 2) : 0].data(); }
    // Fills dst (RGB32, at most Width() wide) with the backdrop, except inside skip.
    void Fill(QImage& dst, const QRect& skip = QRect()) const;

private:
    Backdrop(int width, bool checker);

    int mWidth;
    bool mChecker;
    std::vector<QRgb> mRows[2];
};
