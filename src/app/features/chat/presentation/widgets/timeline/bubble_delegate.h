#pragma once

#include "audio_waveform.h"
#include "bubble_layout.h"
#include "bubble_text_selection.h"

#include <QAbstractItemDelegate>
#include <QImage>
#include <QSet>
#include <functional>

namespace vesk {

struct MessageEntity;

// A file card's download: under way (bytes so far of the declared total, 0 when none was declared),
// or failed until the next try.
struct FileDownloadState
{
    enum class Phase { none, running, failed };
    Phase phase = Phase::none;
    qint64 received = 0;
    qint64 total = 0;
    // Failed because the disk is full.
    bool outOfSpace = false;
};

// What a row looks like beyond its geometry: highlight, swipe, playback and media.
struct RowPaintState
{
    // 0 plain, 1 fully highlighted; in between while the look animates.
    qreal highlight = 0;
    qreal swipeOffset = 0;
    bool swipeArmed = false;
    // Voice clip.
    bool playing = false;
    qint64 positionMs = 0;
    qreal speed = 1.0;
    AudioWaveform::Knob knob = AudioWaveform::Knob::hidden;
    // Image and video.
    QImage image;
    bool imageFailed = false;
    bool videoLoading = false;
    bool videoFailed = false;
    QImage videoFrame;
    // File.
    FileDownloadState download;
    // Meeting minutes.
    QSet<int> checkedActionItems;
    bool minutesPlaying = false;
    // The selected part of the text or transcript; empty when nothing of this row is selected.
    TextSpan selection;
};

// Paints message rows from their layout with QPainter; the view hands it the layout and the row's
// state. Tooltips come from the layout's hit parts.
class BubbleDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // The row's layout and state, as the view knows them.
    struct RowSource
    {
        std::function<const RowLayout &(int row)> layout;
        std::function<RowPaintState(int row)> state;
        std::function<const MessageEntity &(int row)> message;
    };
    // Paints the avatar of one row; the main view's avatar painter.
    using AvatarPainter = std::function<void(QPainter &, const QRect &, const MessageEntity &)>;

    explicit BubbleDelegate(QObject *parent = nullptr);

    void setRowSource(RowSource source) { _source = std::move(source); }
    void setAvatarPainter(AvatarPainter painter) { _avatarPainter = std::move(painter); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Paints one row with its top-left at the painter's origin.
    void paintRow(QPainter &painter, const RowLayout &layout, const MessageEntity &message,
                  const RowPaintState &state) const;
    // The tooltip of a row's point, empty when none.
    static QString tooltipAt(const RowLayout &layout, const MessageEntity &message, const QPoint &point,
                             const RowPaintState &state = {});
    // A file card's second line as drawn: its size, its download's progress or failure.
    static QString fileLine(const RowLayout &layout, const FileDownloadState &download);

private:
    void paintDivider(QPainter &p, const RowLayout &l) const;
    void paintSpecial(QPainter &p, const RowLayout &l, const MessageEntity &m) const;
    void paintBubbleFrame(QPainter &p, const RowLayout &l, const MessageEntity &m,
                          const RowPaintState &s) const;
    void paintQuote(QPainter &p, const RowLayout &l) const;
    void paintTimestamp(QPainter &p, const RowLayout &l, const MessageEntity &m) const;
    void paintImage(QPainter &p, const RowLayout &l, const MessageEntity &m, const RowPaintState &s) const;
    void paintFile(QPainter &p, const RowLayout &l, const FileDownloadState &download) const;
    void paintVideo(QPainter &p, const RowLayout &l, const RowPaintState &s) const;
    void paintVoice(QPainter &p, const RowLayout &l, const MessageEntity &m, const RowPaintState &s) const;
    void paintMinutes(QPainter &p, const RowLayout &l, const MessageEntity &m, const RowPaintState &s) const;
    void paintChips(QPainter &p, const RowLayout &l) const;
    void paintSwipeIndicator(QPainter &p, const RowLayout &l, const RowPaintState &s) const;

    RowSource _source;
    AvatarPainter _avatarPainter;
};

} // namespace vesk
