#pragma once

#include "bubble_delegate.h"
#include "bubble_layout.h"
#include "bubble_text_selection.h"

#include <QAbstractItemView>
#include <QCache>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

namespace vesk {

class MessageFilterModel;

enum class WaveformSeekPhase { start, move, end };

// The scrolling list of message rows. It keeps its own table of row offsets, so a new row costs one
// layout and one addition (a QListView asks every row's size again on each insertion). Rows off
// screen start with an estimated height; visible rows are laid out exactly and idle batches refine
// the rest. At the bottom the view stays at the bottom while rows grow; scrolled up, the first
// visible row keeps its place.
class MessageListView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit MessageListView(QWidget *parent = nullptr);
    ~MessageListView() override;

    void setMessages(MessageFilterModel *model);
    MessageFilterModel *messages() const { return _model; }
    BubbleDelegate *bubbleDelegate() const { return _delegate; }

    // Fills the parts of a row's input that come from the chat state and the row's UI state.
    using InputDecorator = std::function<void(BubbleRowInput &)>;
    void setInputDecorator(InputDecorator decorator);
    // Fills a row's look from playback and media.
    using PaintDecorator = std::function<void(RowPaintState &, const MessageEntity &)>;
    void setPaintDecorator(PaintDecorator decorator) { _paintDecorator = std::move(decorator); }
    // The current time, for the day labels.
    void setClock(std::function<QDateTime()> clock);

    // Something a row's height depends on changed (a picture arrived, a transcript appeared).
    void invalidateRow(const QString &messageId);
    // Everything is laid out again (the search text or the day changed).
    void invalidateAll();
    // Repaints one row without a new layout (a playing clip's position).
    void repaintRow(const QString &messageId);
    // Repaints the rows in view whose message passes `test`, without a new layout.
    void repaintRowsShown(const std::function<bool(const MessageEntity &)> &test);

    // Row geometry in content coordinates (y from the list's top), exact or estimated.
    int rowTop(int row) const { return int(_offsets.value(row)); }
    int rowHeight(int row) const { return _heights.value(row); }
    int contentHeight() const { return int(_offsets.isEmpty() ? 0 : _offsets.constLast()); }
    bool isRowExact(int row) const { return _exact.value(row); }
    int rowCount() const { return int(_heights.size()); }
    int rowAt(int contentY) const;
    // What the row's paint is given now: playback, knob, media, highlight.
    RowPaintState paintStateFor(int row) const;
    // The regular row under the pointer right now (the hover bar can lie over it); -1 when none.
    int rowUnderPointer();
    // The row's exact layout (computed now when needed).
    const RowLayout &layoutFor(int row);
    // A row's point in viewport coordinates.
    QPoint toViewport(int row, const QPoint &rowPoint) const;

    int scrollValue() const;
    int maxScroll() const;
    bool isAtBottom() const { return scrollValue() >= maxScroll() - 1; }
    bool isScrollAnimating() const;
    void jumpToBottom();
    // Animates to the end (220 ms, ease-out) when forced or within `threshold` px of it. A view already
    // on its way there keeps its animation.
    void animateToBottom(bool forced, int threshold = 350);
    // Brings the row to the middle of the view, animated over `ms`.
    void centreRow(int row, int ms = 320);

    void setHighlightedId(const std::optional<QString> &id);
    // No highlight at once, without the fade-out.
    void dropHighlight();
    const std::optional<QString> &highlightedId() const { return _highlightId; }
    void setSwipe(int row, qreal offset, bool armed);
    int swipeRow() const { return _swipeRow; }

    // The selection inside one row's text or transcript: a press, a drag, a double click (a word),
    // Shift with a click, an arrow, Home or End, as in any text.
    const BubbleTextSelection &textSelection() const { return _textSelection; }
    // What it covers as written; empty when nothing is selected.
    QString selectedText();
    void copySelection();
    void selectAllText();
    void clearTextSelection();

    // Rows laid out exactly since the view was made; for benchmarks and tests.
    int exactLayoutCount() const { return _layoutRuns; }
    // Lays out exactly every row still estimated, at once (tests and benchmarks).
    void refineAll();

    // The current message: arrows, Home, End, PgUp and PgDn move it, a press on a row sets it; -1 when
    // none. It is framed while the keyboard moves it, and assistive tools follow it.
    int currentRow() const;
    const QString &currentMessageId() const { return _currentId; }
    void setCurrentRow(int row);
    // As the keyboard moves it: framed and scrolled into view.
    void moveCurrentTo(int row);
    // The current message's menu, as the Menu key opens it.
    void openCurrentMenu();
    bool showsFocusFrame() const;
    // What assistive tools read for a row: sender, time, text and attachments.
    QString accessibleText(int row);

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    // A press and release on a row without a drag: what was hit, where (global).
    void rowClicked(int row, RowHit hit, const QPoint &globalPos);
    void rowPressed(int row, RowHit hit, const QPoint &viewportPos);
    void contextMenuRequested(int row, const QPoint &globalPos);
    // The Menu key or Shift+F10 on the current message: its menu, at the bubble.
    void keyboardMenuRequested(int row, const QPoint &globalPos);
    // A right click on the selected text: the selection's menu instead of the message's.
    void selectionMenuRequested(const QPoint &globalPos);
    void longPressed(int row, const QPoint &globalPos);
    // A rightward drag passed 42 px and was released.
    void swipeCompleted(int row);
    void hoveredRowChanged(int row);
    // A drag that began on a voice clip's waveform: its start, every move and its release, at a
    // viewport position.
    void waveformSeek(int row, const QPoint &viewportPos, WaveformSeekPhase phase);
    // The pointer went onto a voice clip's waveform (its row) or off every waveform (-1).
    void waveformHovered(int row);
    // The rows shown changed (scrolled, resized, laid out).
    void viewportRowsChanged();

protected:
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return scrollValue(); }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override { }
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void reset() override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct LayoutKey
    {
        QString id;
        quint32 revision = 0;
        int width = 0;
        size_t ui = 0;
        bool operator==(const LayoutKey &) const = default;
    };
    friend size_t qHash(const LayoutKey &key, size_t seed)
    {
        return qHashMulti(seed, key.id, key.revision, key.width, key.ui);
    }

    void readClock();
    BubbleRowInput inputFor(int row) const;
    LayoutKey keyFor(const BubbleRowInput &input) const;
    int contentWidth() const;
    // Makes a row's height exact; true when it changed.
    bool measure(int row);
    void setHeight(int row, int height);
    void rebuildOffsets(int from);
    void resetTable();
    // Lays out the rows on screen exactly, keeping the anchor, until nothing moves.
    void settleVisible();
    void scheduleRefine();
    void refineBatch();
    void updateScrollRange();
    struct Anchor
    {
        bool atBottom = true;
        int row = -1;
        int delta = 0;
    };
    Anchor anchor() const;
    void restore(const Anchor &anchor);
    void setScroll(int value);
    // The scroll value that puts the row in the middle of the view.
    int centredScroll(int row) const;
    // A running animation heads for the end.
    bool isGlidingToEnd() const;
    void glideToEnd();
    void updateHover(const QPoint &pos);
    void clearHover();
    int hoverableRowAt(const QPoint &pos);
    void updateCursor(const QPoint &pos);
    void press(QMouseEvent *event, bool twice);
    // A left press on a row: on a text it places the caret, extends or takes a word; anywhere else it
    // drops the selection. Whether it was on a text.
    bool pressText(int row, RowHit hit, const QPoint &inRow, Qt::KeyboardModifiers modifiers, bool twice);
    // The selected text's block, when its row is still in the list.
    const TextBlock *selectedBlock();
    bool isOnSelection(int row, RowHit hit) const;
    // Shift with an arrow, Home or End, Ctrl+C and Ctrl+A while a text is selected; whether it was one.
    bool selectionKey(QKeyEvent *event);
    // Arrows, Home, End, PgUp and PgDn: the row they make current, or -1 for another key.
    int navigationTarget(const QKeyEvent *event) const;
    // The newest row shown, where the keyboard starts.
    int lastRowInView() const;
    // Scrolls the least that shows the row, its top first when it is taller than the view.
    void revealRow(int row);
    void tellAssistiveTools(int row);
    void paintFocusFrame(QPainter &painter, const RowLayout &layout) const;

    QPointer<MessageFilterModel> _model;
    BubbleDelegate *_delegate;
    InputDecorator _inputDecorator;
    PaintDecorator _paintDecorator;
    std::function<QDateTime()> _clock;
    // The clock's time at the last full pass (reset, invalidation): the day labels' "today".
    QDateTime _now;

    QList<int> _heights;
    QList<qint64> _offsets;
    QList<bool> _exact;
    int _unmeasured = 0;
    QHash<LayoutKey, int> _heightCache;
    mutable QCache<LayoutKey, RowLayout> _layouts;
    QTimer _refineTimer;
    int _refineCursor = 0;
    int _layoutRuns = 0;
    int _lastWidth = -1;
    bool _settling = false;

    QVariantAnimation *_scrollAnimation;
    // The row the running animation centres, or -1 (to the end).
    int _centredRow = -1;
    // The scroll value is being set by the view itself, not by the user.
    bool _ownScroll = false;
    std::optional<QString> _highlightId;
    std::optional<QString> _fadingId;
    qreal _highlightAmount = 0;
    qreal _fadingAmount = 0;
    QVariantAnimation *_highlightAnimation;
    QVariantAnimation *_swipeBack;

    // Pointer handling.
    int _pressRow = -1;
    // The press began on a waveform: a drag seeks instead of swiping or selecting.
    bool _pressOnWaveform = false;
    // The press placed the caret in a text: a drag selects.
    bool _pressSelects = false;
    BubbleTextSelection _textSelection;
    int _waveformHoverRow = -1;
    QPoint _pressPos;
    QPoint _lastDragPos;
    bool _dragging = false;
    bool _longPressFired = false;
    QTimer _longPress;
    int _swipeRow = -1;
    qreal _swipeOffset = 0;
    bool _swipeArmed = false;
    int _hoverRow = -1;
    QString _currentId;
    bool _keyboardFrame = false;
    int _currentBeforeReset = -1;
    QString _channelBeforeReset;
    QString _resetAnchorId;
    int _resetAnchorDelta = 0;
};

} // namespace vesk
