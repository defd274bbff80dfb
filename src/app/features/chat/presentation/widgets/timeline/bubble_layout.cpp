/*
 * Computes the geometry of one chat timeline row from a message and its row input: the rectangles
 * and shaped text blocks for the day divider, sender name, reply quote, the content of each
 * message type, the time row and the reaction chips. layoutRow first picks the row's kind. Nudges,
 * call pills and deleted messages go to layoutSpecial. For other rows, a per-type helper lays the
 * content out from (0, 0), the quote may widen it, and translateContent then moves everything into
 * the bubble before the chips and avatar are placed. Text is shaped through QTextLayout with
 * search matches and emoji ranges as formats, and it ends in an ellipsis when a line cap cuts it.
 * estimateHeight guesses a height without shaping any text, and hitTest maps a point back to the
 * part under it.
 */
#include "bubble_layout.h"

#include "features/chat/domain/message_entity.h"
#include "meeting_minutes.h"
#include "timeline_fonts.h"
#include "timeline_texts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"
#include "tulvane/tulvane_written_lines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace vesk {

namespace {

// Space a day divider takes above the row; layoutRow and estimateHeight both add it.
constexpr int kDividerHeight = 36;
constexpr int kTimestampHeight = 16;
// One reaction chip's height; wrapped chip lines sit this plus 4 px apart.
constexpr int kChipHeight = 22;
// A search match in a message's text.
const QColor kBodyMark(0x5D, 0xAD, 0xE2, 0x59);
// The least side of a picture's box: a picture a pixel wide is drawn in its middle.
constexpr int kThinPictureBox = 24;

// The search text's occurrences in a text, and the background they are marked with.
struct SearchMark
{
    QString query;
    QColor background;
};

// Each range from highlightRanges becomes one format: accent foreground, bold, and the mark's
// background; shapedText applies these together with the emoji ranges.
QList<QTextLayout::FormatRange> searchFormats(const QString &text, const SearchMark &mark)
{
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : timeline::highlightRanges(text, mark.query)) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format.setForeground(tulvane::colors::accent);
        range.format.setFontWeight(QFont::Bold);
        range.format.setBackground(mark.background);
        formats.append(range);
    }
    return formats;
}

// `text` shaped as it is drawn: its emoji in the emoji font, the search's matches marked.
std::shared_ptr<QTextLayout> shapedText(const QString &text, const QFont &font, const SearchMark &mark,
                                        QTextOption::WrapMode wrap
                                        = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    // The layout comes back unplaced: placeLines must run on it before any line is read.
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    // Search formats and emoji ranges are joined into one list because setFormats replaces any
    // formats set before.
    layout->setFormats(searchFormats(text, mark) + tulvane::TulvaneFonts::emojiRanges(text));
    layout->setCacheEnabled(true);
    return layout;
}

struct PlacedLines
{
    int count = 0;
    qreal naturalWidth = 0;
    // Text is left after the last line allowed.
    bool leftOver = false;
};

// Breaks `layout` into lines of at most `width` px, `lineHeight` px apart, at most `maxLines` of them
// when it is positive.
PlacedLines placeLines(QTextLayout &layout, const QFont &font, int width, qreal lineHeight, int maxLines)
{
    // Example of the lead: a line height of 20 with a font height of 17 gives 1.5 px above the
    // glyphs.
    const QFontMetricsF metrics(font);
    // The line's glyphs sit in the middle of the taller line box.
    const qreal lead = std::max<qreal>(0, (lineHeight - metrics.height()) / 2);
    PlacedLines placed;
    layout.beginLayout();
    // createLine gives an invalid line once the whole text is placed, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line of emoji alone keeps the font's baseline: the emoji font's own line is shorter.
        const qreal lift = std::max<qreal>(0, metrics.ascent() - line.ascent());
        // Line n sits at n × lineHeight + lead + lift; with 20 px lines and a lead of 1.5, the
        // second line's top is at 21.5.
        line.setPosition(QPointF(0, placed.count * lineHeight + lead + lift));
        placed.naturalWidth = std::max(placed.naturalWidth, line.naturalTextWidth());
        ++placed.count;
        // count is at least 1 here, so a maxLines of 0 or less never matches and leaves the line
        // count uncapped.
        if (placed.count == maxLines) {
            // No line is made for what is left over: it would be drawn unplaced.
            placed.leftOver = line.textStart() + line.textLength() < layout.text().size();
            break;
        }
    }
    layout.endLayout();
    return placed;
}

struct ShapedLines
{
    std::shared_ptr<QTextLayout> layout;
    PlacedLines placed;
};

ShapedLines shapeLines(const QString &text, const QFont &font, int width, qreal lineHeight,
                       const SearchMark &mark, int maxLines)
{
    ShapedLines shaped {shapedText(text, font, mark), {}};
    shaped.placed = placeLines(*shaped.layout, font, width, lineHeight, maxLines);
    return shaped;
}

// `head` (the lines before the last) and what the last line shows of `rest`: all of it when it fits,
// else its longest start that fits with an ellipsis. Each try is laid out as drawn, emoji in the emoji
// font, so the line measured is the line drawn; when not even the ellipsis fits, the lines allowed stay.
ShapedLines withLastLine(const QString &head, const QString &rest, const QFont &font, int width,
                         qreal lineHeight, const SearchMark &mark, int maxLines)
{
    // rest is measured on one unwrapped line to learn whether it fits whole and where a cut would
    // fall.
    const auto oneLine = shapedText(rest, font, mark, QTextOption::NoWrap);
    placeLines(*oneLine, font, width, lineHeight, 1);
    const QTextLine line = oneLine->lineAt(0);
    if (line.naturalTextWidth() <= width) {
        // Even when rest fits alone, head and rest shaped together with wrapping can still spill
        // past maxLines, so leftOver is checked again.
        ShapedLines whole = shapeLines(head + rest, font, width, lineHeight, mark, maxLines);
        if (!whole.placed.leftOver)
            return whole;
    }
    // The first try: as much of the rest as leaves room for the ellipsis on the one line.
    const QString ellipsis(QChar(0x2026));
    // room is the width left once the ellipsis is drawn; for example, a width of 200 with a 10 px
    // ellipsis leaves 190.
    const qreal room = width - QFontMetricsF(font).horizontalAdvance(ellipsis);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, rest);
    // The cursor at x = room is snapped back to a grapheme boundary, so a cut never splits an
    // emoji or a combining sequence.
    clusters.setPosition(std::max(0, line.xToCursor(room, QTextLine::CursorBetweenCharacters)));
    qsizetype cut = clusters.isAtBoundary() ? clusters.position() : clusters.toPreviousBoundary();
    // Shaping across the cut may differ from the one line's: whole characters go until it fits.
    for (;;) {
        // Each pass drops one grapheme. Once toPreviousBoundary reaches the start it returns -1,
        // which clamps to an empty start and ends the loop on the next check.
        ShapedLines tried = shapeLines(head + rest.left(std::max<qsizetype>(0, cut)) + ellipsis, font, width,
                                       lineHeight, mark, maxLines);
        if (!tried.placed.leftOver || cut <= 0)
            return tried;
        cut = clusters.toPreviousBoundary();
    }
}

// Lays `written` out in lines of at most `width` px, `lineHeight` px apart, its top-left at `origin`,
// keeping the writer's line breaks. With `maxLines`, the last shown line ends in an ellipsis when text
// is left over.
TextBlock layoutText(const QString &written, const QFont &font, int width, qreal lineHeight, QPoint origin,
                     const SearchMark &mark = {}, int maxLines = -1)
{
    const QString text = tulvane::layoutLines(written);
    ShapedLines shaped = shapeLines(text, font, width, lineHeight, mark, maxLines);
    if (shaped.placed.leftOver) {
        // The last allowed line starts here. Everything from there on is simplified, so its line
        // breaks and runs of spaces collapse and the truncated tail reads as one line.
        const qsizetype lastStart = shaped.layout->lineAt(maxLines - 1).textStart();
        shaped = withLastLine(text.left(lastStart), text.mid(lastStart).simplified(), font, width, lineHeight,
                              mark, maxLines);
    }
    TextBlock block;
    block.layout = std::move(shaped.layout);
    block.origin = origin;
    // Sizes round up. For example, 3 lines of 19.6 px give ceil(58.8) = 59 px of height.
    block.rect = QRect(
        origin,
        QSize(int(std::ceil(shaped.placed.naturalWidth)), int(std::ceil(shaped.placed.count * lineHeight))));
    return block;
}

// Both the drawing origin and the bounding rect move, so the hit area and the drawn text stay
// together.
void translate(TextBlock &block, QPoint by)
{
    block.origin += by;
    block.rect.translate(by);
}

// Content of every kind is laid out at (0, 0) and moved into the bubble at the end.
void translateContent(RowLayout &l, QPoint by)
{
    // The list holds only parts that are laid out relative to the content; the bubble, sender
    // name, divider, chips and avatar are placed in row coordinates and are not in it.
    for (QRect *r : {&l.quote,
                     &l.media,
                     &l.fileCard,
                     &l.fileIcon,
                     &l.fileName,
                     &l.fileSize,
                     &l.download,
                     &l.playerCard,
                     &l.playButton,
                     &l.waveform,
                     &l.positionLabel,
                     &l.lengthLabel,
                     &l.speedChip,
                     &l.transcriptBox,
                     &l.transcriptCopy,
                     &l.transcribing,
                     &l.transcribeButton,
                     &l.minutesCard,
                     &l.minutesHeader,
                     &l.minutesChip,
                     &l.decisionsHeading,
                     &l.actionsHeading,
                     &l.minutesDivider,
                     &l.minutesPlay,
                     &l.minutesCopy,
                     &l.edited,
                     &l.time,
                     &l.tick}) {
        // Unset parts are left as they are, so they stay null for the isNull checks in hitTest and
        // layoutRow.
        if (!r->isNull())
            r->translate(by);
    }
    // Text blocks move even when empty, since translating an empty block only shifts its origin.
    for (TextBlock *b : {&l.text, &l.quoteLines, &l.transcript, &l.minutesTitle, &l.minutesSummary})
        translate(*b, by);
    for (TextBlock &b : l.decisions)
        translate(b, by);
    for (TextBlock &b : l.actionTasks)
        translate(b, by);
    for (QRect &r : l.actionRows)
        r.translate(by);
    for (QRect &r : l.actionChips)
        r.translate(by);
}

int textWidth(const QFont &font, const QString &text)
{
    // Rounding up means a rect sized by this width never clips its last glyph.
    return int(std::ceil(tulvane::textLineWidth(text, font)));
}

// The time row, right-aligned to `right`, its top at `top`; gives its width.
int layoutTimestamp(RowLayout &l, const MessageEntity &m, int right, int top)
{
    // The row is built leftwards from right: the tick (own messages only, 15 px plus a 4 px gap),
    // then the time, then the edited label 4 px further left. Example: right 200, own message,
    // time 30 px wide gives the tick at 185–199 and the time at 151–180, and the function returns
    // 49 before any edited label.
    l.timeText = timeline::clockText(m.timestamp);
    int x = right;
    if (m.isMine) {
        l.tick = QRect(x - 15, top, 15, kTimestampHeight);
        x -= 15 + 4;
    }
    const int timeW = textWidth(TimelineFonts::font(10.5, QFont::Medium), l.timeText);
    l.time = QRect(x - timeW, top, timeW, kTimestampHeight);
    x -= timeW;
    if (m.editedAt) {
        const int editedW
            = textWidth(TimelineFonts::font(10, QFont::Normal, true), QStringLiteral("editado"));
        l.edited = QRect(x - 4 - editedW, top, editedW, kTimestampHeight);
        x -= 4 + editedW;
    }
    return right - x;
}

int timestampWidth(const MessageEntity &m)
{
    // The scratch layout exists only to measure the width; the caller's layout is left untouched.
    RowLayout scratch;
    return layoutTimestamp(scratch, m, 0, 0);
}

struct ContentSize
{
    int width = 0;
    int height = 0;
};

TextBlock bodyText(const QString &text, qreal px, int width, QPoint origin, const QString &query)
{
    // Line height is 1.4 × the font size, rounded: 14 px text gives 20 px lines and 13.5 px gives
    // 19.
    return layoutText(text, TimelineFonts::font(px), width, std::round(px * 1.4), origin, {query, kBodyMark});
}

ContentSize layoutTextContent(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    l.emojiOnly = timeline::isEmojiOnly(m.content);
    if (l.emojiOnly) {
        // Emoji-only messages use a larger size from emojiOnlyFontSize and a tighter 1.2 × line
        // height.
        const int px = timeline::emojiOnlyFontSize(m.content);
        l.text = layoutText(m.content, TimelineFonts::font(px), maxW, std::round(px * 1.2), QPoint(0, top),
                            {in.searchQuery, kBodyMark});
    } else {
        l.text = bodyText(m.content, 14, maxW, QPoint(0, top), in.searchQuery);
    }
    // The column is at least as wide as the time row and at most maxW, so a short word still
    // leaves room for the time under it.
    const int width = std::min(maxW, std::max(l.text.rect.width(), timestampWidth(m)));
    // The column is aligned to its right end.
    translate(l.text, QPoint(width - l.text.rect.width(), 0));
    // rect.bottom() + 1 is the first pixel row below the text; the 4 is the gap before the time.
    const int stampTop = l.text.rect.bottom() + 1 + 4;
    layoutTimestamp(l, m, width, stampTop);
    return {width, stampTop + kTimestampHeight};
}

// Caption and timestamp under a media block of `mediaWidth` ending at `y`.
ContentSize captionAndTime(RowLayout &l, const BubbleRowInput &in, int maxW, int mediaWidth, int y,
                           const QString &shownName)
{
    const MessageEntity &m = *in.message;
    int width = std::max(mediaWidth, timestampWidth(m));
    // A caption equal to the shown name is not drawn twice; with an empty name, any non-empty
    // caption is shown.
    if (!m.content.isEmpty() && m.content != shownName) {
        l.text = bodyText(m.content, 13.5, maxW, QPoint(0, y + 6), in.searchQuery);
        width = std::max(width, l.text.rect.width());
        y = l.text.rect.bottom() + 1;
    }
    width = std::min(width, maxW);
    layoutTimestamp(l, m, width, y + 4);
    return {width, y + 4 + kTimestampHeight};
}

ContentSize layoutImage(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    int y = top;
    int mediaW = 0;
    if (m.attachmentUrl) {
        // maxW × 180 is the box while loading, and also when no size is known.
        QSize box(maxW, 180);
        if (in.image == BubbleRowInput::Media::failed) {
            box = QSize(maxW, 140);
            // The picture cannot be shown here: its file can still be had, under its name.
            l.download = QRect(maxW / 2 - 14, y + 106, 28, 28);
        } else if (in.image == BubbleRowInput::Media::loaded && !in.imageSize.isEmpty()) {
            // Never scaled up: a small picture keeps its size.
            box = in.imageSize;
            // Example: 1000×500 with maxW 300 scales to 300×150; a 100×50 picture keeps its size.
            if (box.width() > maxW || box.height() > 260)
                box = box.scaled(QSize(maxW, 260), Qt::KeepAspectRatio);
            // A very thin picture lies in a box that can be seen and tapped.
            box = box.expandedTo(QSize(kThinPictureBox, kThinPictureBox));
        }
        l.media = QRect(QPoint(0, y), box);
        mediaW = box.width();
        y = l.media.bottom() + 1;
    }
    return captionAndTime(l, in, maxW, mediaW, y, m.attachmentName.value_or(QString()));
}

ContentSize layoutFile(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    l.fileNameText = m.attachmentName.value_or(m.content);
    l.fileSizeText = timeline::formatFileSize(m.attachmentSize);
    // The card is at most 280 px wide.
    const int w = std::min(maxW, 280);
    l.fileCard = QRect(0, top, w, 58);
    l.fileIcon = QRect(10, top + 10, 38, 38);
    // With a download button, the name and size stop 46 px short of the right edge: 10 margin, 28
    // button, 8 gap.
    const int textRight = m.attachmentUrl ? w - 10 - 28 - 8 : w - 10;
    l.fileName = QRect(58, top + 11, textRight - 58, 18);
    l.fileSize = QRect(58, top + 31, textRight - 58, 15);
    if (m.attachmentUrl)
        l.download = QRect(w - 10 - 28, top + 15, 28, 28);
    return captionAndTime(l, in, maxW, w, l.fileCard.bottom() + 1, l.fileNameText);
}

ContentSize layoutVideo(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    int y = top;
    int w = 0;
    if (m.attachmentUrl) {
        // Videos get a fixed box whose width is capped at maxW; without an attachment only the
        // time row is laid out.
        l.media = QRect(0, top, std::min(BubbleLayout::kVideoWidth, maxW), BubbleLayout::kVideoHeight);
        l.isVideo = true;
        w = l.media.width();
        y = l.media.bottom() + 1;
    }
    w = std::min(maxW, std::max(w, timestampWidth(m)));
    layoutTimestamp(l, m, w, y + 4);
    return {w, y + 4 + kTimestampHeight};
}

ContentSize layoutVoice(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    const bool hasTranscript = in.transcript && !in.transcript->isEmpty();
    // The player is at least 200 px wide and at most 260, or at most 340 when a transcript is
    // shown.
    const int w = std::clamp(maxW, 200, hasTranscript ? 340 : 260);
    l.clipSeconds = BubbleLayout::clipSeconds(m);
    l.playerCard = QRect(0, top, w, 54);
    l.playButton = QRect(10, top + 11, 32, 32);
    l.speedChip = QRect(w - 10 - 40, top + 17, 40, 20);
    const int waveLeft = 52;
    const int waveRight = l.speedChip.left() - 10;
    // The waveform runs from x = 52 to 10 px left of the speed chip and is 22 px high, with the
    // two labels 3 px under it.
    l.waveform = QRect(waveLeft, top + 9, waveRight - waveLeft, 16 + 6);
    l.positionLabel = QRect(waveLeft, l.waveform.bottom() + 1 + 3, 40, 13);
    // The length label's right edge lines up with the waveform's right end.
    l.lengthLabel = QRect(waveRight - 40, l.positionLabel.top(), 40, 13);
    int y = l.playerCard.bottom() + 1 + 6;
    // Under the player comes exactly one of three things: a transcribing placeholder, the
    // transcript box, or the transcribe button.
    if (m.isTranscribing) {
        l.transcribing = QRect(0, y, std::min(w, 210), 26);
        y = l.transcribing.bottom() + 1;
    } else if (hasTranscript) {
        const QFont font = TimelineFonts::font(12);
        // The transcript starts 30 px below the box top and 10 px in; the box is the text height
        // plus 30 above it and 8 below.
        l.transcript = layoutText(*in.transcript, font, w - 20, std::round(12 * 1.35), QPoint(10, y + 30),
                                  {in.searchQuery, QColor(0x22, 0xD3, 0xEE, 0x40)});
        l.transcriptBox = QRect(0, y, w, l.transcript.rect.height() + 30 + 8);
        l.transcriptCopy = QRect(w - 8 - 22, y + 4, 22, 22);
        y = l.transcriptBox.bottom() + 1;
    } else {
        l.transcribeButton = QRect(0, y, 160, 28);
        y = l.transcribeButton.bottom() + 1;
    }
    layoutTimestamp(l, m, w, y + 4);
    return {w, y + 4 + kTimestampHeight};
}

ContentSize layoutMinutes(RowLayout &l, const BubbleRowInput &in, int maxW, int top)
{
    const MessageEntity &m = *in.message;
    const MeetingMinutes minutes = MeetingMinutes::fromMessage(m);
    const int w = maxW;
    const int inner = w - 28;
    const int cardTop = top + 6;
    l.minutesHeader = QRect(0, cardTop, w, 40);
    // The duration chip appears only for a positive minute count and is right-aligned 12 px from
    // the card edge.
    if (minutes.minutes > 0) {
        const QString chip = QStringLiteral("⏱️ %1 min").arg(minutes.minutes);
        const int chipW = textWidth(TimelineFonts::font(11, QFont::DemiBold), chip) + 16;
        l.minutesChip = QRect(w - 12 - chipW, cardTop + 10, chipW, 20);
    }
    int y = l.minutesHeader.bottom() + 1 + 14;
    l.minutesTitle
        = layoutText(minutes.title, TimelineFonts::font(15, QFont::Bold), inner, 20, QPoint(14, y));
    y = l.minutesTitle.rect.bottom() + 1 + 8;
    l.minutesSummary
        = layoutText(minutes.summary, TimelineFonts::font(13), inner, std::round(13 * 1.45), QPoint(14, y));
    y = l.minutesSummary.rect.bottom() + 1 + 14;
    if (!minutes.decisions.isEmpty()) {
        l.decisionsHeading = QRect(14, y, inner, 18);
        y += 18 + 6;
        for (const QString &decision : minutes.decisions) {
            l.decisions.append(
                layoutText(decision, TimelineFonts::font(12), inner - 6 - 12, 16, QPoint(14 + 6 + 12, y)));
            y = l.decisions.constLast().rect.bottom() + 1 + 4;
        }
        // The last item's 4 px gap becomes a 12 px gap before the next section.
        y += 12 - 4;
    }
    if (!minutes.actionItems.isEmpty()) {
        l.actionsHeading = QRect(14, y, inner, 18);
        y += 18 + 6;
        const QFont chipFont = TimelineFonts::font(11, QFont::DemiBold);
        for (const MeetingMinutes::ActionItem &item : minutes.actionItems) {
            const int chipW = textWidth(chipFont, QLatin1Char('@') + item.assignee) + 12;
            // The task starts after an 18 px leading slot, a 6 px gap, the assignee chip and
            // another 6 px gap; its width never drops below 40.
            const int taskX = 14 + 18 + 6 + chipW + 6;
            TextBlock task = layoutText(item.task, TimelineFonts::font(12), std::max(40, w - 14 - taskX), 17,
                                        QPoint(taskX, y + 1));
            // A row is at least 20 px, so a one-line task still fits the 18 px chip.
            const int rowH = std::max(20, task.rect.height() + 2);
            l.actionRows.append(QRect(14, y, inner, rowH));
            l.actionChips.append(QRect(14 + 18 + 6, y + 1, chipW, 18));
            l.actionTasks.append(std::move(task));
            y += rowH + 4;
        }
        y += 12 - 4;
    }
    l.minutesDivider = QRect(14, y, inner, 1);
    y += 1 + 8;
    // A play control exists only for minutes with an attachment; the copy control is always laid
    // out.
    if (m.attachmentUrl)
        l.minutesPlay = QRect(10, y, 150, 32);
    l.minutesCopy = QRect(w - 10 - 32, y, 32, 32);
    y += 32 + 10;
    // The card spans from cardTop to the bottom row plus 10, and the returned height adds 6 px
    // below it.
    l.minutesCard = QRect(0, cardTop, w, y - cardTop);
    return {w, y + 6};
}

// The quoted text's first two lines in a card `width` px wide, where the card draws them; a quote of a
// deleted message reads in italics, as the placeholder does.
TextBlock quoteLines(const QString &text, int width, bool deleted)
{
    // Capping at 2 lines makes a longer quote end its second line in an ellipsis.
    return layoutText(text, TimelineFonts::font(12, QFont::Normal, deleted), width, 16, QPoint(12, 28), {},
                      2);
}

// Chips wrap greedily into lines that are as wide as the column; each finished line is then
// shifted to the column's right end for own messages and to its left otherwise.
void layoutChips(RowLayout &l, const MessageEntity &m, bool directMessage, int left, int right, int top,
                 bool alignRight)
{
    const QFont font = TimelineFonts::font(11);
    QList<QRect> line;
    int x = 0;
    int y = top;
    const int available = right - left;
    auto flush = [&] {
        const int used = line.isEmpty() ? 0 : line.constLast().right() + 1;
        // Example: right 500 with a line ending at 150 shifts it by dx = 350, so its end touches
        // the column's right edge.
        const int dx = alignRight ? right - used : left;
        for (QRect r : line)
            l.chips.append(r.translated(dx, 0));
        line.clear();
        x = 0;
    };
    for (const auto &[emoji, count] : m.reactions) {
        // Direct messages show the emoji alone; other chats append the count.
        const QString text = directMessage ? emoji : emoji + QLatin1Char(' ') + QString::number(count);
        const int w = textWidth(font, text) + 16;
        // The x > 0 check puts a chip wider than the column alone on its own line instead of
        // leaving an empty line before it.
        if (x > 0 && x + w > available) {
            flush();
            y += kChipHeight + 4;
        }
        line.append(QRect(x, y, w, kChipHeight));
        x += w + 4;
        // chipTexts and chipEmojis are appended in chip order, so index i in each list matches
        // chips[i].
        l.chipTexts.append(text);
        l.chipEmojis.append(emoji);
    }
    flush();
}

// l arrives by value with the kind and any day divider already set by layoutRow.
RowLayout layoutSpecial(const BubbleRowInput &in, int width, int top, RowLayout l)
{
    const MessageEntity &m = *in.message;
    const int inner = width - 2 * BubbleLayout::kRowMarginH;
    int y = top + BubbleLayout::kRowMarginV;
    if (l.kind == RowLayout::Kind::nudge) {
        const int bannerW = std::min(inner, 560);
        // Text width is the banner minus the fixed margins and icon slots that sum to 92 px.
        const int textW = bannerW - 24 - 28 - 8 - 8 - 24;
        l.nudgeText = layoutText(m.content, TimelineFonts::font(12.5, QFont::Bold), textW, 17, QPoint(0, 0));
        const int used = 28 + 8 + l.nudgeText.rect.width() + 8 + 24 + 24;
        const int h = std::max(l.nudgeText.rect.height(), 34) + 20;
        l.pill = QRect((width - used) / 2, y, used, h);
        // The pill is centered in the row; its text moves past the 12 + 28 + 8 px lead-in and is
        // centered vertically in the pill.
        translate(l.nudgeText, QPoint(l.pill.left() + 12 + 28 + 8, y + (h - l.nudgeText.rect.height()) / 2));
    } else if (l.kind == RowLayout::Kind::callPill) {
        l.pillText = timeline::callPillText(
            m.content, m.audioDuration ? std::optional<qint64>(m.audioDuration->count()) : std::nullopt);
        const int w = 14 + 16 + 8 + textWidth(TimelineFonts::font(12.5, QFont::DemiBold), l.pillText) + 16;
        l.pill = QRect((width - w) / 2, y, w, 30);
    } else {
        l.pillText = MessageEntity::deletedText();
        const int w = 14 + 16 + 8 + textWidth(TimelineFonts::font(13, QFont::Normal, true), l.pillText) + 16;
        // A deleted message's pill keeps to its sender's side of the row.
        const int x = m.isMine ? width - BubbleLayout::kRowMarginH - w : BubbleLayout::kRowMarginH;
        l.pill = QRect(x, y, w, 34);
    }
    l.height = l.pill.bottom() + 1 + BubbleLayout::kRowMarginV;
    return l;
}

// The checks run in order, so a nudge is always a nudge, even when deleted; only system messages
// starting with "call:" become call pills.
RowLayout::Kind kindOf(const MessageEntity &m)
{
    if (m.type == MessageType::nudge)
        return RowLayout::Kind::nudge;
    if (m.type == MessageType::system && m.content.startsWith(QLatin1String("call:")))
        return RowLayout::Kind::callPill;
    if (m.isDeletedForEveryone)
        return RowLayout::Kind::deleted;
    return RowLayout::Kind::regular;
}

} // namespace

qint64 BubbleLayout::clipSeconds(const MessageEntity &message)
{
    // A missing duration counts as 12 s, and any result below 1 becomes 1; for example, 0 gives 1.
    const qint64 seconds = message.audioDuration ? message.audioDuration->count() : 12;
    return std::max<qint64>(1, seconds);
}

RowLayout BubbleLayout::layoutRow(const BubbleRowInput &in, int width)
{
    const MessageEntity &m = *in.message;
    RowLayout l;
    l.width = width;
    l.kind = kindOf(m);
    int y = 0;
    if (in.showDayDivider) {
        l.dayDivider = QRect(kRowMarginH, 6, width - 2 * kRowMarginH, 24);
        l.dayLabel = timeline::dayLabel(m.timestamp, in.now);
        y = kDividerHeight;
    }
    // Special kinds return here with only the divider shared; they have no bubble, avatar or
    // chips.
    if (l.kind != RowLayout::Kind::regular)
        return layoutSpecial(in, width, y, l);

    y += kRowMarginV;
    // The column leaves kAvatar + 8 px for the avatar on the sender's side: left for others'
    // messages, right for one's own.
    const int columnLeft = kRowMarginH + (m.isMine ? 0 : kAvatar + 8);
    const int columnRight = width - kRowMarginH - (m.isMine ? kAvatar + 8 : 0);
    const int columnW = std::max(60, columnRight - columnLeft);
    const int bubbleMax = std::min(kBubbleMaxWidth, columnW);
    // Content may use the bubble's maximum width less both horizontal paddings.
    const int contentMax = bubbleMax - 2 * kPadH;
    const int columnTop = y;

    if (!m.isMine && in.showSenderHeader) {
        l.senderText = in.senderDisplayName;
        const int w = std::min(columnW, textWidth(TimelineFonts::font(12, QFont::Bold), l.senderText));
        l.senderName = QRect(columnLeft, y, w, 16);
        y += 16 + 4;
    }

    int contentTop = 0;
    if (m.hasReply()) {
        l.quoteSender = m.replyToSender.value_or(QString());
        l.quoteDeleted = m.isReplyToDeleted;
        l.quoteText
            = m.isReplyToDeleted ? MessageEntity::deletedText() : m.replyToContent.value_or(QString());
        l.quoteClickable = m.replyToId.has_value();
        // A quote is 32 px, plus two 16 px lines when it has text, which matches the two-line cap
        // in quoteLines.
        const int quoteH = l.quoteText.isEmpty() ? 32 : 32 + 2 * 16;
        // Its width stays 0 until the content width is known below.
        l.quote = QRect(0, 0, 0, quoteH);
        contentTop = quoteH + 6;
    }

    ContentSize size;
    switch (m.type) {
    case MessageType::audioPtt:
        size = layoutVoice(l, in, contentMax, contentTop);
        break;
    case MessageType::image:
        size = layoutImage(l, in, contentMax, contentTop);
        break;
    case MessageType::file:
        size = layoutFile(l, in, contentMax, contentTop);
        break;
    case MessageType::video:
        size = layoutVideo(l, in, contentMax, contentTop);
        break;
    case MessageType::meetingMinutes:
        size = layoutMinutes(l, in, contentMax, contentTop);
        break;
    default:
        size = layoutTextContent(l, in, contentMax, contentTop);
        break;
    }
    if (!l.quote.isNull()) {
        const QFontMetrics bold(TimelineFonts::font(12, QFont::Bold));
        // The quote asks for the sender's name plus 60 px, or its first two lines plus 24 px when
        // that is wider.
        int want = bold.horizontalAdvance(l.quoteSender) + 60;
        if (!l.quoteText.isEmpty())
            want = std::max(want, quoteLines(l.quoteText, contentMax - 20, l.quoteDeleted).rect.width() + 24);
        const int before = size.width;
        // The quote can widen the content up to contentMax but never narrows it.
        size.width = std::max(size.width, std::min(contentMax, want));
        l.quote.setWidth(size.width);
        if (!l.quoteText.isEmpty())
            l.quoteLines = quoteLines(l.quoteText, size.width - 20, l.quoteDeleted);
        // Only plain text rows move their text and time; cards and media keep the places they
        // already have.
        if (l.playerCard.isNull() && l.media.isNull() && l.fileCard.isNull() && l.minutesCard.isNull()) {
            // The time keeps to the bubble's end under the wider quote; the text starts where the
            // quote starts in another person's bubble, and stays at the end of one's own.
            const QPoint dx(size.width - before, 0);
            if (m.isMine)
                translate(l.text, dx);
            else
                translate(l.text, QPoint(-l.text.rect.left(), 0));
            for (QRect *r : {&l.edited, &l.time, &l.tick}) {
                if (!r->isNull())
                    r->translate(dx);
            }
        }
    }
    const QSize bubbleSize(size.width + 2 * kPadH, size.height + 2 * kPadV);
    const int bubbleX = m.isMine ? columnRight - bubbleSize.width() : columnLeft;
    l.bubble = QRect(QPoint(bubbleX, y), bubbleSize);
    // Content laid out from (0, 0) moves to the bubble's top-left plus its padding.
    translateContent(l, l.bubble.topLeft() + QPoint(kPadH, kPadV));
    y = l.bubble.bottom() + 1;

    if (!m.reactions.isEmpty()) {
        layoutChips(l, m, in.directMessage, columnLeft, columnRight, y + 4, m.isMine);
        // Chips exist whenever reactions exist, so constLast is the bottom chip line.
        y = l.chips.constLast().bottom() + 1;
    }
    const int columnBottom = y;
    // A row is always at least as tall as the avatar.
    if (columnBottom - columnTop < kAvatar)
        y = columnTop + kAvatar;
    const int avatarX = m.isMine ? width - kRowMarginH - kAvatar : kRowMarginH;
    // The avatar is bottom-aligned to the column but never starts above the column's top.
    l.avatar = QRect(avatarX, std::max(columnTop, columnBottom - kAvatar), kAvatar, kAvatar);
    l.height = y + kRowMarginV;
    return l;
}

// Fixed heights for special kinds and rough per-type heights for regular rows, with no text
// shaping.
int BubbleLayout::estimateHeight(const BubbleRowInput &in, int width)
{
    const MessageEntity &m = *in.message;
    const int divider = in.showDayDivider ? kDividerHeight : 0;
    switch (kindOf(m)) {
    case RowLayout::Kind::nudge:
        return divider + 64;
    case RowLayout::Kind::callPill:
        return divider + 40;
    case RowLayout::Kind::deleted:
        return divider + 44;
    case RowLayout::Kind::regular:
        break;
    }
    // The avatar gutter is always taken off, whoever sent the message.
    const int contentMax = std::min(kBubbleMaxWidth, width - 2 * kRowMarginH - kAvatar - 8) - 2 * kPadH;
    int h = 2 * kRowMarginV + 2 * kPadV + kTimestampHeight + 4;
    if (!m.isMine && in.showSenderHeader)
        h += 20;
    if (m.hasReply())
        h += 70;
    switch (m.type) {
    case MessageType::audioPtt:
        h += 54 + 6 + 28;
        break;
    case MessageType::image:
        h += 200;
        break;
    case MessageType::file:
        h += 58;
        break;
    case MessageType::video:
        h += kVideoHeight;
        break;
    case MessageType::meetingMinutes:
        h += 320;
        break;
    default: {
        // About 7.3 px per character of 14 px text, and a line more for each line break.
        const int lines
            = std::max<qsizetype>(1, (m.content.size() * 73 / 10 + contentMax - 1) / std::max(1, contentMax))
            + m.content.count(QLatin1Char('\n'));
        h += lines * 20;
        break;
    }
    }
    if (!m.reactions.isEmpty())
        h += kChipHeight + 4;
    // The estimate is never below the avatar plus both row margins.
    return divider + std::max(h, kAvatar + 2 * kRowMarginV);
}

// Chips are checked first because they lie outside the bubble; a point in a special row or outside
// the bubble gives an empty hit.
RowHit BubbleLayout::hitTest(const RowLayout &l, const QPoint &p)
{
    using Part = RowHit::Part;
    for (int i = 0; i < l.chips.size(); ++i) {
        if (l.chips.at(i).contains(p))
            return {Part::chip, i};
    }
    if (l.kind != RowLayout::Kind::regular || !l.bubble.contains(p))
        return {};
    const std::pair<const QRect *, Part> parts[] = {
        {&l.quote, Part::quote},
        {&l.download, Part::download},
        {&l.playButton, Part::play},
        {&l.waveform, Part::waveform},
        {&l.speedChip, Part::speed},
        {&l.transcribeButton, Part::transcribe},
        {&l.transcriptCopy, Part::transcriptCopy},
        {&l.minutesPlay, Part::minutesPlay},
        {&l.minutesCopy, Part::minutesCopy},
    };
    // The first listed part containing the point wins; the action rows, media, transcript and text
    // come next, and anything else in the bubble counts as the bubble.
    for (const auto &[rect, part] : parts) {
        if (!rect->isNull() && rect->contains(p))
            return {part};
    }
    for (int i = 0; i < l.actionRows.size(); ++i) {
        if (l.actionRows.at(i).contains(p))
            return {Part::actionItem, i};
    }
    if (!l.media.isNull() && l.media.contains(p))
        return {l.isVideo ? Part::video : Part::image};
    if (!l.transcript.isEmpty() && l.transcript.rect.contains(p))
        return {Part::transcript};
    if (!l.text.isEmpty() && l.text.rect.contains(p))
        return {Part::text};
    return {Part::bubble};
}

} // namespace vesk
