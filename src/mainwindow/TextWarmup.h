// The first paint of a main window draws a few dozen texts, and the first use
// of each font costs more than the drawing: the font is matched, its engine
// set up and every glyph rendered once. While start-up waits for something
// else, the main thread can do that work ahead: it draws the window's fixed
// captions and the characters its list shows most, in the fonts its controls
// use, into a scratch picture. Qt keeps fonts and rendered glyphs for the
// thread, so the window finds them ready.
#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class TextWarmup {
public:
    struct Sample {
        QFont font;
        QString text;  // empty: the font only
    };

    // Most certain use first: each font, the captions, then common characters.
    static std::vector<Sample> Samples();

    // Draws the samples in order while stillWaiting() holds; it is asked
    // before each, and nothing is drawn once it says no.
    static void Run(const std::function<bool()>& stillWaiting);
};
