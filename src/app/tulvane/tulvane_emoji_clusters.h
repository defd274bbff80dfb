#pragma once

#include <QList>
#include <QStringView>

namespace vesk::tulvane {

// A run of characters of a text, as start and length in UTF-16 units.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextSpan &) const = default;
};

// Whether the emoji font has a glyph for a character.
using EmojiFontHas = bool (*)(char32_t);

// The runs of whole grapheme clusters of `text` that are emoji: a cluster holding a character shown as
// emoji by default, an emoji selector (U+FE0F), a keycap (U+20E3), a zero-width joiner that joins two
// pictures, regional indicators (flags) or tags (subdivision flags). Neighbouring emoji share one run.
// A cluster is left to the text fonts when the emoji font lacks one of its characters (a stray selector
// after an arrow, an accent over a face) or would draw a digit, "#" or "*" without its keycap: drawn by
// the emoji font alone, those characters would vanish or shrink.
QList<TextSpan> emojiClusters(QStringView text, EmojiFontHas emojiFontHas);

} // namespace vesk::tulvane
