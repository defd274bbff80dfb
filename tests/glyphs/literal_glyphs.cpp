/*
 * Scans C++ source text as code points and collects each non-ASCII character written in a string
 * or character literal, a raw string, an escape, or a number given to QChar, char16_t or char32_t,
 * with its line. LiteralScanner walks _text once from _pos. run dispatches on each position and
 * the helpers advance _pos and _line themselves. add keeps only code points at or above 0x80.
 * Narrow \x escapes are gathered as bytes and decoded as UTF-8 when the run ends. drawsNoGlyph
 * separately says which characters need no glyph.
 */
#include "literal_glyphs.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

namespace vesk::testsupport {

namespace {

bool isIdentifierChar(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class LiteralScanner
{
public:
    explicit LiteralScanner(const QString &source)
        : _text(source.toUcs4())
    { }

    QList<LiteralGlyph> run()
    {
        while (_pos < _text.size()) {
            const char32_t c = at(_pos);
            if (c == '\n') {
                ++_line;
                ++_pos;
            } else if (c == '/' && at(_pos + 1) == '/') {
                while (_pos < _text.size() && at(_pos) != '\n')
                    ++_pos;
            } else if (c == '/' && at(_pos + 1) == '*') {
                skipBlockComment();
            } else if (c == '"') {
                openString();
            } else if (c == '\'') {
                openCharacter();
            } else if (isIdentifierChar(c) && !isIdentifierChar(at(_pos - 1))) {
                // This is reached only at an identifier's first character, and readIdentifier
                // moves past the whole identifier. So for u"…" the quote is met next, and
                // openString reads "u" back as its prefix.
                readIdentifier();
            } else {
                ++_pos;
            }
        }
        return _found;
    }

private:
    // Positions outside the text read as 0, which matches no case. This lets the look-behind at -1
    // and the look-ahead past the end skip bounds checks.
    char32_t at(qsizetype i) const { return i >= 0 && i < _text.size() ? char32_t(_text[i]) : 0; }

    void add(char32_t codepoint)
    {
        if (codepoint >= 0x80)
            _found.append({codepoint, _line});
    }

    // Pending \x bytes are decoded together, so \xe2\x9c\x93 gives U+2713. The buffer is then
    // cleared, so each byte is counted only once.
    void addUtf8(QByteArray &bytes)
    {
        for (const uint codepoint : QString::fromUtf8(bytes).toUcs4())
            add(codepoint);
        bytes.clear();
    }

    // The identifier characters right before `end`: a literal's prefix.
    QString prefixBefore(qsizetype end) const
    {
        qsizetype start = end;
        while (isIdentifierChar(at(start - 1)))
            --start;
        QString prefix;
        for (qsizetype i = start; i < end; ++i)
            prefix.append(QChar(char16_t(at(i))));
        return prefix;
    }

    void skipBlockComment()
    {
        _pos += 2;
        while (_pos < _text.size() && !(at(_pos) == '*' && at(_pos + 1) == '/')) {
            if (at(_pos) == '\n')
                ++_line;
            ++_pos;
        }
        // An unclosed comment leaves _pos past the end, which ends run's loop.
        _pos += 2;
    }

    void openString()
    {
        const QString prefix = prefixBefore(_pos);
        // Only the listed prefixes make a raw string. A name like fooR followed by a quote falls
        // through to a plain quoted literal.
        if (prefix.endsWith(QLatin1Char('R'))
            && QStringList {"R", "uR", "UR", "LR", "u8R"}.contains(prefix)) {
            readRaw();
            return;
        }
        // u8 is not wide, so \x escapes in u8"…" are still read as UTF-8 bytes.
        readQuoted('"', QStringList {"u", "U", "L"}.contains(prefix));
    }

    void openCharacter()
    {
        // A digit separator (60'000, 0xFF'FF), not a character literal.
        const QString before = prefixBefore(_pos);
        // The prefix here starts with a digit: "60" in 60'000, or "0xFF" in 0xFF'FF. Only the
        // quote is skipped.
        if (!before.isEmpty() && before.front().isDigit()) {
            ++_pos;
            return;
        }
        readQuoted('\'', QStringList {"u", "U", "L"}.contains(before));
    }

    // A quoted literal from its opening quote at _pos; `wide`: \x escapes are code points, not UTF-8.
    void readQuoted(char32_t quote, bool wide)
    {
        ++_pos;
        QByteArray bytes;
        while (_pos < _text.size()) {
            const char32_t c = at(_pos);
            // A newline ends an unclosed literal without being consumed, so run still counts that
            // line.
            if (c == quote || c == '\n') {
                addUtf8(bytes);
                _pos += c == quote ? 1 : 0;
                return;
            }
            if (c != '\\') {
                addUtf8(bytes);
                add(c);
                ++_pos;
                continue;
            }
            const char32_t kind = at(_pos + 1);
            if (kind == 'u' || kind == 'U' || kind == 'x') {
                const qsizetype digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
                qsizetype end = _pos + 2;
                while (isHexDigit(at(end)) && (digits == 0 || end < _pos + 2 + digits))
                    ++end;
                QString hex;
                for (qsizetype i = _pos + 2; i < end; ++i)
                    hex.append(QChar(char16_t(at(i))));
                const uint value = hex.toUInt(nullptr, 16);
                if (kind == 'x' && !wide) {
                    // Only the low 8 bits are kept as one UTF-8 byte. The byte is decoded together
                    // with its neighbours later.
                    bytes.append(char(value));
                } else {
                    addUtf8(bytes);
                    add(value);
                }
                _pos = end;
                continue;
            }
            // Any other escape skips two characters. So \" does not close the literal, and a
            // backslash-newline still counts its line.
            addUtf8(bytes);
            if (kind == '\n')
                ++_line;
            _pos += 2;
        }
        addUtf8(bytes);
    }

    // R"delimiter( … )delimiter" from its opening quote at _pos.
    void readRaw()
    {
        // The delimiter is the text between the quote and the opening '('. For R"x(…)x" the
        // closing sequence becomes )x".
        qsizetype open = _pos + 1;
        while (open < _text.size() && at(open) != '(')
            ++open;
        QString close = QStringLiteral(")");
        for (qsizetype i = _pos + 1; i < open; ++i)
            close.append(QChar(char16_t(at(i))));
        close.append(QLatin1Char('"'));
        const QList<uint> closing = close.toUcs4();
        _pos = open + 1;
        while (_pos < _text.size()) {
            if (_text.mid(_pos, closing.size()) == closing) {
                _pos += closing.size();
                return;
            }
            if (at(_pos) == '\n')
                ++_line;
            // Raw content is taken as written, with no escape handling.
            add(at(_pos));
            ++_pos;
        }
    }

    // QChar(0x23FB), char16_t(0x2026), char32_t{0x1F600}: a character given by its number.
    void readIdentifier()
    {
        // QChar(0x23FB) adds U+23FB and char16_t(8230) adds U+2026. QChar(0x1F) is dropped by add
        // because it is below 0x80.
        qsizetype end = _pos;
        while (isIdentifierChar(at(end)))
            ++end;
        const QString name = prefixBefore(end);
        _pos = end;
        if (!QStringList {"QChar", "char16_t", "char32_t"}.contains(name))
            return;
        qsizetype i = end;
        // Only spaces are skipped here, so a tab or newline before the bracket or number stops the
        // match.
        while (at(i) == ' ')
            ++i;
        if (at(i) != '(' && at(i) != '{')
            return;
        ++i;
        while (at(i) == ' ')
            ++i;
        const bool hex = at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X');
        if (hex)
            i += 2;
        QString digits;
        while (hex ? isHexDigit(at(i)) : (at(i) >= '0' && at(i) <= '9'))
            digits.append(QChar(char16_t(at(i++))));
        if (!digits.isEmpty())
            add(digits.toUInt(nullptr, hex ? 16 : 10));
    }

    QList<uint> _text;
    qsizetype _pos = 0;
    int _line = 1;
    QList<LiteralGlyph> _found;
};

} // namespace

QList<LiteralGlyph> literalGlyphs(const QString &source)
{
    return LiteralScanner(source).run();
}

bool drawsNoGlyph(char32_t codepoint)
{
    // Format and control characters need no glyph; an example is the zero-width joiner U+200D used
    // in emoji sequences.
    const QChar::Category category = QChar::category(codepoint);
    if (category == QChar::Other_Format || category == QChar::Other_Control)
        return true;
    // Variation selectors: they pick a form of the character before them.
    return (codepoint >= 0xFE00 && codepoint <= 0xFE0F) || (codepoint >= 0xE0100 && codepoint <= 0xE01EF);
}

} // namespace vesk::testsupport
