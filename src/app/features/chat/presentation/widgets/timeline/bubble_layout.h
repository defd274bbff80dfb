#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QTextLayout;

namespace vesk {

struct MessageEntity;

// Everything a row's geometry depends on besides the width: the message, its place in the filtered
// list and the row's height-changing UI state.
struct BubbleRowInput
{
    enum class Media { waiting, loaded, failed };

    const MessageEntity *message = nullptr;
    bool showDayDivider = false;
    bool showSenderHeader = false;
    // The sender's name as shown (resolved against the members).
    QString senderDisplayName;
    bool directMessage = false;
    QString searchQuery;
    QDateTime now;
    // The voice clip's transcript: the message's own, else the transcription cache's.
    std::optional<QString> transcript;
    // The image's state and natural size once loaded.
    Media image = Media::waiting;
    QSize imageSize;
};

// One laid-out block of text: where its first line starts and the lines themselves.
struct TextBlock
{
    std::shared_ptr<QTextLayout> layout;
    QPointF origin;
    QRect rect;
    bool isEmpty() const { return !layout; }
};

// Where everything of one row is drawn or clicked, in row coordinates (the row's top is y = 0).
struct RowLayout
{
    enum class Kind { regular, nudge, callPill, deleted };

    Kind kind = Kind::regular;
    int height = 0;
    int width = 0;

    QRect dayDivider;
    QString dayLabel;

    // Special rows: the pill or banner and its text.
    QRect pill;
    QString pillText;
    TextBlock nudgeText;

    QRect avatar;
    QRect senderName;
    QString senderText;
    QRect bubble;
    QRect quote;
    QString quoteSender;
    QString quoteText;
    // The quoted text as drawn: its first two lines, the second cut with an ellipsis.
    TextBlock quoteLines;
    bool quoteClickable = false;
    // The quoted message was deleted: the card says so instead of quoting it.
    bool quoteDeleted = false;

    // Text, caption, image, file and video.
    TextBlock text;
    bool emojiOnly = false;
    QRect media;
    bool isVideo = false;
    QRect fileCard;
    QRect fileIcon;
    QRect fileName;
    QRect fileSize;
    QString fileNameText;
    QString fileSizeText;
    QRect download;

    // Voice clip.
    QRect playerCard;
    QRect playButton;
    QRect waveform;
    QRect positionLabel;
    QRect lengthLabel;
    QRect speedChip;
    QRect transcriptBox;
    QRect transcriptCopy;
    TextBlock transcript;
    QRect transcribing;
    QRect transcribeButton;
    qint64 clipSeconds = 0;

    // Meeting minutes.
    QRect minutesCard;
    QRect minutesHeader;
    QRect minutesChip;
    TextBlock minutesTitle;
    TextBlock minutesSummary;
    QRect decisionsHeading;
    QList<TextBlock> decisions;
    QRect actionsHeading;
    QList<QRect> actionRows;
    QList<TextBlock> actionTasks;
    QList<QRect> actionChips;
    QRect minutesDivider;
    QRect minutesPlay;
    QRect minutesCopy;

    // Timestamp row.
    QRect edited;
    QRect time;
    QRect tick;
    QString timeText;

    // Reaction chips.
    QList<QRect> chips;
    QStringList chipTexts;
    QStringList chipEmojis;
};

// What a point of a row hits.
struct RowHit
{
    enum class Part {
        none,
        text,
        bubble,
        quote,
        image,
        video,
        download,
        play,
        waveform,
        speed,
        transcribe,
        transcriptCopy,
        transcript,
        chip,
        actionItem,
        minutesPlay,
        minutesCopy,
    };
    Part part = Part::none;
    int index = -1;
};

// The pure layout of message rows: one function gives the height (for the view's offsets) and every
// rect (for painting, hit tests and the hover bar's anchor).
class BubbleLayout
{
public:
    static constexpr int kRowMarginH = 16;
    static constexpr int kRowMarginV = 5;
    static constexpr int kAvatar = 38;
    static constexpr int kBubbleMaxWidth = 440;
    static constexpr int kPadH = 14;
    static constexpr int kPadV = 10;
    static constexpr int kVideoWidth = 220;
    static constexpr int kVideoHeight = 130;

    static RowLayout layoutRow(const BubbleRowInput &input, int width);
    // The row's height without laying out text: used for rows off screen until they are measured.
    static int estimateHeight(const BubbleRowInput &input, int width);
    static RowHit hitTest(const RowLayout &layout, const QPoint &point);
    // The clip's length in whole seconds as the player shows it: 12 when unknown, at least 1.
    static qint64 clipSeconds(const MessageEntity &message);
};

} // namespace vesk
