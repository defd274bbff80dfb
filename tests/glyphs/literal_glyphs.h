#pragma once

#include <QList>
#include <QString>

namespace vesk::testsupport {

// One character a source file writes in a literal: in a string or character literal (as itself or as a
// \u, \U or \x escape, raw strings included) or as a number given to QChar, char16_t or char32_t.
struct LiteralGlyph
{
    char32_t codepoint = 0;
    int line = 0;
};

// The characters outside ASCII that the literals of one C++ source hold, in order; comments are skipped.
QList<LiteralGlyph> literalGlyphs(const QString &source);

// Whether a character draws nothing of its own (joiners, variation selectors, other format characters):
// no font needs a glyph for it.
bool drawsNoGlyph(char32_t codepoint);

} // namespace vesk::testsupport
