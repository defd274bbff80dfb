#pragma once

#include <QFont>
#include <QStringList>
#include <QTextLayout>

namespace vesk::tulvane {

// The typeface of the client: Inter (a build of it that draws the characters typed), with Noto Color
// Emoji for emoji (so they come out in colour) and DejaVu Sans for any other character Inter lacks.
class TulvaneFonts
{
public:
    // Makes sure the families are known to the font database (loading the Inter build from data/fonts
    // beside the program). Runs once per process; later calls return at once.
    static void load();

    static QStringList families();
    // The body text font (14 px) with the fallback chain set.
    static QFont bodyFont();
    // A font of the given pixel size and weight with the same fallback chain.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    // For a text that is only emoji (a picker cell, a reaction button): the emoji font first, so a
    // character Inter also draws plainly (❤, ☀, ✔) comes out in colour.
    static QFont emojiFont(int pixelSize);
    // The ranges of `text` that are emoji (whole grapheme clusters, see emojiClusters) and must be drawn
    // by the emoji font alone: the font chain picks a family per character, so a joiner or selector
    // taken from another family splits a sequence (🏳️‍🌈 into 🏳 🌈), and Inter has plain glyphs
    // for some emoji (❤, ☀, ⚠) whatever the selector asks. Every place that draws a text with emoji uses
    // these.
    static QList<QTextLayout::FormatRange> emojiRanges(const QString &text);
};

} // namespace vesk::tulvane
