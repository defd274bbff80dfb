/*
 * Converts a zero-terminated UTF-16 text to UTF-8, reading at most kMaxUnits units. Surrogate
 * pairs are combined into one code point, and any unpaired surrogate makes the whole result empty.
 */
#include "wide_to_utf8.h"

#include <cstddef>

namespace vesk::host {

namespace {

// The length cap; the scan stops here even when no terminator has appeared.
constexpr std::size_t kMaxUnits = 32767;

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Encodes one code point in one to four bytes by its range. Example: U+00E9 gives 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string wideToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kMaxUnits && text[length] != 0)
        ++length;

    std::string out;
    // Three bytes per unit is the maximum, since a two-unit surrogate pair encodes to four bytes.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            // A pair cut by the length limit is as unpaired as any other.
            if (i + 1 >= length || !isLowSurrogate(text[i + 1]))
                return {};
            // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isLowSurrogate(unit)) {
            // A low surrogate with no high surrogate before it is invalid.
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace vesk::host
