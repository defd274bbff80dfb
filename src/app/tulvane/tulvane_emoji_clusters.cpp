#include "tulvane/tulvane_emoji_clusters.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <iterator>
#include <utility>

namespace vesk::tulvane {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kFirstTag = 0xE0020;
constexpr char32_t kLastTag = 0xE007F;
// Below it no character is an emoji on its own (© and ® need a selector, which lies above it).
constexpr char16_t kFirstEmojiUnit = 0x2000;

// Characters shown as emoji without a selector (Unicode's Emoji_Presentation, regional indicators and
// skin tones included), as sorted inclusive ranges.
constexpr std::pair<char32_t, char32_t> kEmojiPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
};

bool hasEmojiPresentation(char32_t c)
{
    const auto *after
        = std::upper_bound(std::begin(kEmojiPresentation), std::end(kEmojiPresentation), c,
                           [](char32_t value, const auto &range) { return value < range.first; });
    return after != std::begin(kEmojiPresentation) && c <= std::prev(after)->second;
}

bool isKeycapBase(char32_t c)
{
    return c == U'#' || c == U'*' || (c >= U'0' && c <= U'9');
}

// Below U+2000 only keycap bases, © and ® take an emoji form (with a selector or a keycap).
bool mayStartEmoji(char32_t base)
{
    return base >= kFirstEmojiUnit || isKeycapBase(base) || base == 0xA9 || base == 0xAE;
}

bool isEmojiCluster(QStringView cluster, EmojiFontHas emojiFontHas)
{
    const char32_t base = cluster.front().unicode();
    if (!mayStartEmoji(base))
        return false;
    bool emoji = false;
    bool keycap = false;
    for (qsizetype at = 0; at < cluster.size();) {
        char32_t c = cluster.at(at).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < cluster.size() && cluster.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(cluster.at(at), cluster.at(at + 1));
            units = 2;
        }
        at += units;
        // The emoji font has no selectors: they stay in its run all the same (see emojiRanges).
        if (c != kEmojiSelector && c != kTextSelector && !emojiFontHas(c))
            return false;
        keycap = keycap || c == kKeycap;
        // A joiner inside a cluster joins two pictures; at its end it only shapes a script's letters.
        emoji = emoji || c == kEmojiSelector || c == kKeycap || (c == kZeroWidthJoiner && at < cluster.size())
            || (c >= kFirstTag && c <= kLastTag) || hasEmojiPresentation(c);
    }
    // Without its keycap the emoji font draws a digit as a small grey digit.
    return emoji && (keycap || !isKeycapBase(base));
}

} // namespace

QList<TextSpan> emojiClusters(QStringView text, EmojiFontHas emojiFontHas)
{
    QList<TextSpan> spans;
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= kFirstEmojiUnit; }))
        return spans;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > start; start = end, end = finder.toNextBoundary()) {
        if (!isEmojiCluster(text.sliced(start, end - start), emojiFontHas))
            continue;
        if (!spans.isEmpty() && spans.last().start + spans.last().length == start)
            spans.last().length += end - start;
        else
            spans.append({start, end - start});
    }
    return spans;
}

} // namespace vesk::tulvane
