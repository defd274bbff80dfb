/*
 * Lays out a chat conversation as one column of rows of differing height, keeping a height per
 * row, a running table of row tops and a flag per row telling whether its height is exact or only
 * an estimate. Rows start with estimated heights. The rows on screen are measured at once by
 * settleVisible, and the rest in batches from a zero-interval timer through refineBatch. Layouts
 * are cached under a key of message id, revision, width and a hash of the decorated row input, so
 * a change to any of these gives a fresh layout. Each height change takes an Anchor first and
 * restores it after the table of tops is rebuilt, so the view stays on the same content or at the
 * end. Mouse handling turns presses into text selection, swipe to reply, waveform seeking, long
 * presses, clicks and menu requests, all reported as signals.
 */
#include "message_list_view.h"

#include "features/chat/domain/message_entity.h"
#include "message_filter_model.h"
#include "message_list_accessible.h"
#include "message_list_model.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>

namespace vesk {

namespace {

// Space above the first row and below the last, in content pixels: _offsets[0] starts here and the
// content height adds it again at the end.
constexpr int kListPadding = 16;
// Most rows one refineBatch call measures, so a long history is measured over many turns of the
// event loop instead of in one stall.
constexpr int kRefineBatch = 200;
// The swipe offset is clamped to 0..kSwipeMax pixels. Once it reaches kSwipeArm the swipe is
// armed, and a release while armed emits swipeCompleted.
constexpr int kSwipeMax = 72;
constexpr int kSwipeArm = 42;
// How long a press held still on a bubble must last before longPressed fires.
constexpr int kLongPressMs = 500;

} // namespace

// The layout cache is built with a capacity of 160. _heightCache is filled next to it and is read
// first in measure, so a height can be found without running a layout again.
MessageListView::MessageListView(QWidget *parent)
    : QAbstractItemView(parent)
    , _delegate(new BubbleDelegate(this))
    , _clock([] { return QDateTime::currentDateTime(); })
    , _layouts(160)
    , _scrollAnimation(new QVariantAnimation(this))
    , _highlightAnimation(new QVariantAnimation(this))
    , _swipeBack(new QVariantAnimation(this))
{
    setItemDelegate(_delegate);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    MessageListAccessible::install();
    setAccessibleName(QStringLiteral("Mensagens"));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The delegate reads layouts, paint state and messages back through these callbacks, so it
    // paints from the same cached layouts the view measures with.
    _delegate->setRowSource({
        [this](int row) -> const RowLayout & { return layoutFor(row); },
        [this](int row) { return paintStateFor(row); },
        [this](int row) -> const MessageEntity & { return _model->message(row); },
    });
    // A single-shot timer with zero delay runs one refine batch after pending events are handled.
    // refineBatch restarts it through scheduleRefine while rows remain unmeasured.
    _refineTimer.setSingleShot(true);
    _refineTimer.setInterval(0);
    connect(&_refineTimer, &QTimer::timeout, this, &MessageListView::refineBatch);
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        // The press may have become a drag, been cancelled, or its row may be gone since the timer
        // started. _longPressFired keeps the release from counting as a click.
        if (_pressRow < 0 || _dragging || !_model || _pressRow >= rowCount())
            return;
        _longPressFired = true;
        Q_EMIT longPressed(_pressRow, viewport()->mapToGlobal(_pressPos));
    });
    // Animated scrolling goes through setScroll, which clamps the value and flags it as the view's
    // own, so the scroll bar handler below does not stop the animation that drives it.
    connect(_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setScroll(value.toInt()); });
    _highlightAnimation->setDuration(350);
    _highlightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // A single 0→1 value fades the new highlight in while the previous one fades out, so both move
    // in step.
    connect(_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        _highlightAmount = _highlightId ? t : 0;
        _fadingAmount = _fadingId ? 1 - t : 0;
        viewport()->update();
    });
    _swipeBack->setDuration(220);
    _swipeBack->setEasingCurve(QEasingCurve::OutBack);
    // After a released swipe, the row's offset springs back to zero. When it finishes, the swiped
    // row is forgotten.
    connect(_swipeBack, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _swipeOffset = value.toReal();
        viewport()->update();
    });
    connect(_swipeBack, &QVariantAnimation::finished, this, [this] {
        _swipeOffset = 0;
        _swipeRow = -1;
        viewport()->update();
    });
    // A scroll the user makes (bar, wheel, keys) wins over a running animation of ours.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // _ownScroll is raised only for the length of setScroll and updateScrollRange.
        if (!_ownScroll)
            _scrollAnimation->stop();
    });
}

MessageListView::~MessageListView() = default;

void MessageListView::setMessages(MessageFilterModel *model)
{
    _model = model;
    // Across a reset of the same conversation (a merged history, a removal) the first visible message
    // keeps its place; a new conversation opens at its end.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Kept so resetTable can tell whether the reset stays in the same conversation and which
        // row was current before it.
        _currentBeforeReset = currentRow();
        _channelBeforeReset = _model ? _model->messages().channelId() : QString();
        _resetAnchorId.clear();
        // Nothing is saved when the list is empty or at its end, so resetTable falls back to
        // opening at the end.
        if (!_model || _heights.isEmpty() || isAtBottom())
            return;
        const Anchor kept = anchor();
        // The top row is saved by message id only if it is a real row that still maps into the
        // source messages. The id is looked up again after the reset, because row numbers may
        // shift.
        if (kept.row < 0 || kept.row >= _model->rowCount()
            || _model->sourceRow(kept.row) >= _model->messages().rowCount())
            return;
        _resetAnchorId = _model->message(kept.row).id;
        _resetAnchorDelta = kept.delta;
    });
    // setModel() resets the view, which builds the row table.
    setModel(model);
}

// The decorator may change any field of a row's input, and that input feeds both the layout key
// and the layout. Every row is made inexact again.
void MessageListView::setInputDecorator(InputDecorator decorator)
{
    _inputDecorator = std::move(decorator);
    invalidateAll();
}

// The clock's date is part of each layout key, so a new clock invalidates every row.
void MessageListView::setClock(std::function<QDateTime()> clock)
{
    _clock = std::move(clock);
    invalidateAll();
}

void MessageListView::readClock()
{
    // Once per pass over the rows, not per row: reading the local time costs a time-zone lookup.
    _now = _clock();
}

// The width has a floor of 120 pixels, so a viewport that is tiny or not yet sized still gives
// usable layouts.
int MessageListView::contentWidth() const
{
    return std::max(120, viewport()->width());
}

// Fills the defaults from the model, then lets the decorator override or add fields. The time is
// the one read by the last readClock, not the current one.
BubbleRowInput MessageListView::inputFor(int row) const
{
    BubbleRowInput input;
    input.message = &_model->message(row);
    input.showDayDivider = _model->showsDayDivider(row);
    input.showSenderHeader = _model->showsSenderHeader(row);
    input.senderDisplayName = input.message->senderName;
    input.now = _now;
    if (_inputDecorator)
        _inputDecorator(input);
    return input;
}

// The revision makes an edited message lay out again. The ui hash covers each presentational
// input. Only the date of now goes in, so layouts change when the day turns, not every second.
MessageListView::LayoutKey MessageListView::keyFor(const BubbleRowInput &in) const
{
    const MessageEntity &m = *in.message;
    LayoutKey key;
    key.id = m.id;
    key.revision = _model->messages().revision(m.id);
    key.width = contentWidth();
    key.ui
        = qHashMulti(0, in.showDayDivider, in.showSenderHeader, in.senderDisplayName, in.directMessage,
                     in.searchQuery, in.now.date(), in.transcript.value_or(QString()),
                     in.transcript.has_value(), int(in.image), in.imageSize.width(), in.imageSize.height());
    return key;
}

// On a cache miss the row is laid out, and its height is also stored in the height cache that
// measure reads. _layoutRuns counts each layout actually computed.
const RowLayout &MessageListView::layoutFor(int row)
{
    const BubbleRowInput input = inputFor(row);
    const LayoutKey key = keyFor(input);
    if (RowLayout *cached = _layouts.object(key))
        return *cached;
    auto *layout = new RowLayout(BubbleLayout::layoutRow(input, key.width));
    ++_layoutRuns;
    _heightCache.insert(key, layout->height);
    _layouts.insert(key, layout);
    return *_layouts.object(key);
}

// Gives the row its exact height and returns true only if the stored height changed. A caller that
// gets true must rebuild offsets from this row. _unmeasured drops once per row, the first time it
// becomes exact.
bool MessageListView::measure(int row)
{
    const BubbleRowInput input = inputFor(row);
    const LayoutKey key = keyFor(input);
    int height = _heightCache.value(key, -1);
    if (height < 0) {
        auto *layout = new RowLayout(BubbleLayout::layoutRow(input, key.width));
        ++_layoutRuns;
        height = layout->height;
        _heightCache.insert(key, height);
        _layouts.insert(key, layout);
    }
    if (!_exact.at(row)) {
        _exact[row] = true;
        --_unmeasured;
    }
    if (_heights.at(row) == height)
        return false;
    _heights[row] = height;
    return true;
}

// _offsets[r] is the top of row r in content coordinates. For heights {50, 30}: 16, 66, then the
// final entry is 96 + 16 = 112. An empty table gives a single entry of 32. A rebuild starts from
// `from`, whose top must already be correct.
void MessageListView::rebuildOffsets(int from)
{
    _offsets.resize(_heights.size() + 1);
    if (from <= 0) {
        _offsets[0] = kListPadding;
        from = 0;
    }
    for (int row = from; row < _heights.size(); ++row)
        _offsets[row + 1] = _offsets.at(row) + _heights.at(row);
    // The entry past the last row is overwritten with the bottom padding added, so rebuilding
    // after an append has to start one row earlier.
    _offsets.last() = (_heights.isEmpty() ? kListPadding : _offsets.at(_heights.size())) + kListPadding;
    // The last entry holds the content height: the rows and the padding below them.
}

// Builds the whole row table again after a model reset or a removal. All heights become estimates.
// The saved anchor row, if any, is measured exactly and restored; otherwise the view opens at the
// end.
void MessageListView::resetTable()
{
    _scrollAnimation->stop();
    readClock();
    _heights.clear();
    _exact.clear();
    _layouts.clear();
    _heightCache.clear();
    _hoverRow = -1;
    _waveformHoverRow = -1;
    _swipeRow = -1;
    // A removal resets the rows: the message that came into the current one's place takes over, or the
    // last one; another conversation starts with none.
    if (currentRow() < 0) {
        const int rows = _model ? _model->rowCount() : 0;
        const bool same = _model && _model->messages().channelId() == _channelBeforeReset;
        // The current row is clamped to the new row count: if row 7 was current and 5 rows remain,
        // row 4 becomes current.
        _currentId = same && _currentBeforeReset >= 0 && rows > 0
            ? _model->message(std::min(_currentBeforeReset, rows - 1)).id
            : QString();
    }
    _currentBeforeReset = -1;
    // The accessibility layer drops what it held for rows that no longer exist.
    MessageListAccessible::forgetGone(this);
    const int n = _model ? _model->rowCount() : 0;
    _heights.reserve(n);
    _exact.fill(false, n);
    const int width = contentWidth();
    for (int row = 0; row < n; ++row)
        _heights.append(BubbleLayout::estimateHeight(inputFor(row), width));
    _unmeasured = n;
    _refineCursor = 0;
    rebuildOffsets(0);
    updateScrollRange();
    const int anchorRow = _resetAnchorId.isEmpty() || !_model ? -1 : _model->rowOf(_resetAnchorId);
    _resetAnchorId.clear();
    if (anchorRow >= 0) {
        // The anchor row is measured before restoring, so its top and its saved delta land where
        // the user left them.
        measure(anchorRow);
        rebuildOffsets(anchorRow);
        updateScrollRange();
        restore({false, anchorRow, _resetAnchorDelta});
    } else {
        setScroll(maxScroll());
    }
    settleVisible();
    scheduleRefine();
    viewport()->update();
}

// Marks every row inexact while keeping the current heights as estimates, so nothing moves until
// rows are measured again. Stale height cache entries no longer match, because their keys carry
// the old width, clock or decoration.
void MessageListView::invalidateAll()
{
    if (!_model)
        return;
    readClock();
    const Anchor kept = anchor();
    _layouts.clear();
    _exact.fill(false, _heights.size());
    _unmeasured = int(_heights.size());
    _refineCursor = 0;
    restore(kept);
    settleVisible();
    scheduleRefine();
    viewport()->update();
}

void MessageListView::invalidateRow(const QString &messageId)
{
    if (!_model)
        return;
    const int row = _model->rowOf(messageId);
    if (row < 0)
        return;
    // Only one row is measured. Offsets are rebuilt from it, and the view restored, only if its
    // height actually changed.
    const Anchor kept = anchor();
    if (measure(row)) {
        rebuildOffsets(row);
        restore(kept);
    }
    settleVisible();
    viewport()->update();
}

// Repaints the row only if it is on screen.
void MessageListView::repaintRow(const QString &messageId)
{
    if (!_model)
        return;
    const int row = _model->rowOf(messageId);
    if (row < 0)
        return;
    const QRect rect = visualRect(_model->index(row, 0));
    if (rect.intersects(viewport()->rect()))
        viewport()->update(rect);
}

// Walks only the rows from the top of the view down to its bottom edge and repaints those the test
// picks.
void MessageListView::repaintRowsShown(const std::function<bool(const MessageEntity &)> &test)
{
    if (!_model)
        return;
    // A short list starts below the view's top, where no row is.
    const int first = std::max(0, rowAt(scrollValue()));
    const int bottom = scrollValue() + viewport()->height();
    for (int row = first; row < rowCount() && rowTop(row) < bottom; ++row) {
        if (test(_model->message(row)))
            viewport()->update(visualRect(_model->index(row, 0)));
    }
}

// Binary search over row tops. A y inside the top padding, or at or past the content height, gives
// -1. A y in the bottom padding gives the last row, since the last entry includes that padding.
int MessageListView::rowAt(int contentY) const
{
    if (_heights.isEmpty())
        return -1;
    const auto it
        = std::upper_bound(_offsets.cbegin(), _offsets.cbegin() + _heights.size() + 1, qint64(contentY));
    const int row = int(it - _offsets.cbegin()) - 1;
    if (row < 0 || row >= _heights.size())
        return -1;
    return row;
}

// Turns a point in a row's own coordinates into viewport coordinates.
QPoint MessageListView::toViewport(int row, const QPoint &rowPoint) const
{
    return rowPoint + QPoint(0, rowTop(row) - scrollValue());
}

int MessageListView::scrollValue() const
{
    return verticalScrollBar()->value();
}

int MessageListView::maxScroll() const
{
    return std::max(0, contentHeight() - viewport()->height());
}

// Clamps the value to the current range. The raised _ownScroll keeps the scroll bar handler from
// stopping a running animation.
void MessageListView::setScroll(int value)
{
    const QScopedValueRollback own(_ownScroll, true);
    verticalScrollBar()->setValue(std::clamp(value, 0, maxScroll()));
}

// The page step follows the viewport height. The range is updated under _ownScroll because
// changing it can clamp the value and emit valueChanged.
void MessageListView::updateScrollRange()
{
    const QScopedValueRollback own(_ownScroll, true);
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(40);
    bar->setRange(0, maxScroll());
}

// Records whether the view is at its end, and otherwise the row at the top edge and how far into
// it the view is: scroll 100 over a row whose top is 66 gives a delta of 34.
MessageListView::Anchor MessageListView::anchor() const
{
    Anchor a;
    a.atBottom = isAtBottom();
    a.row = rowAt(scrollValue());
    if (a.row >= 0)
        a.delta = scrollValue() - rowTop(a.row);
    return a;
}

// Puts the view back on an anchor after heights changed. A running animation is adjusted rather
// than overridden, so it keeps going.
void MessageListView::restore(const Anchor &a)
{
    updateScrollRange();
    if (_scrollAnimation->state() == QAbstractAnimation::Running) {
        // What is on screen stays still while heights above it change, and the animation aims again:
        // at the centred row, or at the growing end.
        if (!a.atBottom && a.row >= 0 && a.row < rowCount()) {
            // If rows above grew by 20, the anchored row's top plus delta is 20 past the scroll
            // value: both the scroll and the animation's start move 20, so the motion carries on
            // from the same content.
            const int shift = rowTop(a.row) + a.delta - scrollValue();
            if (shift != 0) {
                _scrollAnimation->setStartValue(_scrollAnimation->startValue().toInt() + shift);
                setScroll(scrollValue() + shift);
            }
        }
        // A glide to the end aims at the end as it is now: a row that grew on the way (a picture that
        // landed) would otherwise be left below the view when the glide stops.
        if (_centredRow >= 0 && _centredRow < rowCount())
            _scrollAnimation->setEndValue(centredScroll(_centredRow));
        else if (_centredRow < 0)
            _scrollAnimation->setEndValue(maxScroll());
        return;
    }
    // With no animation, a view that was at its end stays at the new end. Otherwise the anchored
    // row goes back to its old offset from the top.
    if (a.atBottom)
        setScroll(maxScroll());
    else if (a.row >= 0 && a.row < rowCount())
        setScroll(rowTop(a.row) + a.delta);
}

void MessageListView::settleVisible()
{
    // _settling stops re-entry: setScroll can reach scrollContentsBy, which calls settleVisible
    // again.
    if (!_model || _settling)
        return;
    _settling = true;
    // Each pass lays out the rows now on screen; a grown row can bring others in, so repeat a few times.
    // An empty table still tells its followers: the row they followed may be the one that went.
    for (int pass = 0; pass < 4 && !_heights.isEmpty(); ++pass) {
        const Anchor kept = anchor();
        const int top = scrollValue();
        const int bottom = top + viewport()->height();
        int first = rowAt(top);
        if (first < 0)
            first = top < kListPadding ? 0 : int(_heights.size()) - 1;
        int changedFrom = -1;
        for (int row = first; row < _heights.size() && rowTop(row) <= bottom; ++row) {
            if (!_exact.at(row) && measure(row) && changedFrom < 0)
                changedFrom = row;
        }
        // Stops once a pass changes no heights. The four-pass limit bounds the work when measured
        // rows keep bringing new rows into view.
        if (changedFrom < 0)
            break;
        rebuildOffsets(changedFrom);
        restore(kept);
    }
    _settling = false;
    Q_EMIT viewportRowsChanged();
}

void MessageListView::scheduleRefine()
{
    if (_unmeasured > 0 && !_refineTimer.isActive())
        _refineTimer.start();
}

// Measures up to kRefineBatch inexact rows, scanning at most every row once. Rows already exact
// are skipped but still count as scanned. Offsets are rebuilt once, from the lowest row that
// changed.
void MessageListView::refineBatch()
{
    if (!_model || _unmeasured <= 0)
        return;
    const Anchor kept = anchor();
    int changedFrom = -1;
    int done = 0;
    const int n = int(_heights.size());
    for (int scanned = 0; scanned < n && done < kRefineBatch; ++scanned) {
        // From the end backwards: the rows near the newest are the next to be seen.
        const int row = n - 1 - (_refineCursor % n);
        ++_refineCursor;
        if (_exact.at(row))
            continue;
        ++done;
        if (measure(row))
            changedFrom = changedFrom < 0 ? row : std::min(changedFrom, row);
    }
    if (changedFrom >= 0) {
        rebuildOffsets(changedFrom);
        restore(kept);
        viewport()->update();
    }
    scheduleRefine();
}

void MessageListView::refineAll()
{
    // Each batch scans every row, so while any row is unmeasured each call measures at least one
    // and the loop ends.
    while (_unmeasured > 0)
        refineBatch();
    _refineTimer.stop();
}

bool MessageListView::isScrollAnimating() const
{
    return _scrollAnimation->state() == QAbstractAnimation::Running;
}

// Going to the end can lay out rows that change the content height and so the end itself. The
// second settle-and-scroll catches what the first brought into view.
void MessageListView::jumpToBottom()
{
    _scrollAnimation->stop();
    settleVisible();
    setScroll(maxScroll());
    settleVisible();
    setScroll(maxScroll());
}

void MessageListView::animateToBottom(bool forced, int threshold)
{
    // Rows are settled first, so the distance is measured to the real end. A glide already running
    // is left alone.
    settleVisible();
    const int distance = maxScroll() - scrollValue();
    if (isGlidingToEnd() || (!forced && distance >= threshold))
        return;
    glideToEnd();
}

bool MessageListView::isGlidingToEnd() const
{
    return _scrollAnimation->state() == QAbstractAnimation::Running && _centredRow < 0;
}

void MessageListView::glideToEnd()
{
    _scrollAnimation->stop();
    // _centredRow of -1 marks the animation as a glide to the end, which restore keeps aiming at
    // the moving end.
    _centredRow = -1;
    _scrollAnimation->setDuration(220);
    _scrollAnimation->setEasingCurve(QEasingCurve::OutQuad);
    _scrollAnimation->setStartValue(scrollValue());
    _scrollAnimation->setEndValue(maxScroll());
    _scrollAnimation->start();
}

void MessageListView::centreRow(int row, int ms)
{
    if (row < 0 || row >= rowCount())
        return;
    // Exact heights around the target first, so the place it is scrolled to is where it stays.
    int changedFrom = -1;
    const Anchor kept = anchor();
    // Measures rows row-10 through row+9, clipped to the table, before computing the target.
    for (int r = std::max(0, row - 10); r < std::min(rowCount(), row + 10); ++r) {
        if (!_exact.at(r) && measure(r) && changedFrom < 0)
            changedFrom = r;
    }
    if (changedFrom >= 0) {
        rebuildOffsets(changedFrom);
        restore(kept);
    }
    _scrollAnimation->stop();
    _centredRow = row;
    _scrollAnimation->setDuration(ms);
    _scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    _scrollAnimation->setStartValue(scrollValue());
    _scrollAnimation->setEndValue(centredScroll(row));
    _scrollAnimation->start();
}

int MessageListView::centredScroll(int row) const
{
    // A row with top 1000 and height 80 in a 600 pixel view gives 1000 + 40 - 300 = 740, clamped
    // to the scroll range.
    return std::clamp(rowTop(row) + rowHeight(row) / 2 - viewport()->height() / 2, 0, maxScroll());
}

void MessageListView::setHighlightedId(const std::optional<QString> &id)
{
    // Setting the same id again does not restart the fade. Passing no id fades the old highlight
    // out and fades nothing in.
    if (id == _highlightId)
        return;
    _fadingId = _highlightId;
    _highlightId = id;
    _highlightAnimation->stop();
    _highlightAnimation->setStartValue(0.0);
    _highlightAnimation->setEndValue(1.0);
    _highlightAnimation->start();
}

// Unlike setHighlightedId, this removes both highlights at once, with no fade.
void MessageListView::dropHighlight()
{
    _highlightAnimation->stop();
    _highlightId.reset();
    _fadingId.reset();
    _highlightAmount = 0;
    _fadingAmount = 0;
    viewport()->update();
}

// Lets a caller drive the swipe state directly. The view repaints with it at once.
void MessageListView::setSwipe(int row, qreal offset, bool armed)
{
    _swipeRow = row;
    _swipeOffset = offset;
    _swipeArmed = armed;
    viewport()->update();
}

QModelIndex MessageListView::indexAt(const QPoint &point) const
{
    if (!_model)
        return {};
    const int row = rowAt(point.y() + scrollValue());
    return row < 0 ? QModelIndex() : _model->index(row, 0);
}

// A row spans the full viewport width. Its y is its content top less the scroll value.
QRect MessageListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return QRect(0, rowTop(index.row()) - scrollValue(), viewport()->width(), rowHeight(index.row()));
}

void MessageListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (hint == PositionAtCenter) {
        // Centring uses centreRow for its measuring and its target. The animation is then stopped
        // and the view jumps straight to the end value, with no motion.
        centreRow(index.row(), 0);
        _scrollAnimation->stop();
        setScroll(_scrollAnimation->endValue().toInt());
        return;
    }
    const QRect rect = visualRect(index);
    // Any other hint scrolls as little as it can: a row cut off above is aligned to the top, one
    // cut off below to the bottom.
    if (rect.top() < 0)
        setScroll(rowTop(index.row()));
    else if (rect.bottom() > viewport()->height())
        setScroll(rowTop(index.row()) + rowHeight(index.row()) - viewport()->height());
}

// The base class's cursor movement is turned off: it always gets an invalid index.
QModelIndex MessageListView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return {};
}

void MessageListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (!_model)
        return;
    // Only rows appended at the end are handled one by one. An insertion anywhere else rebuilds
    // the whole table.
    if (start != _heights.size()) {
        resetTable();
        return;
    }
    const Anchor kept = anchor();
    // A view at its end (or on its way there) follows rows added below with a short animation.
    const bool following = kept.atBottom || isGlidingToEnd();
    const int width = contentWidth();
    for (int row = start; row <= end; ++row) {
        _heights.append(BubbleLayout::estimateHeight(inputFor(row), width));
        _exact.append(false);
        ++_unmeasured;
        // A new row at the end is about to be seen: its real height now, so following it lands right.
        measure(row);
    }
    // From the row before: the entry at `start` held the content height, padding below the rows included.
    rebuildOffsets(start - 1);
    updateScrollRange();
    if (following && maxScroll() > scrollValue())
        glideToEnd();
    else
        restore(kept);
    settleVisible();
    viewport()->update();
}

// The reset runs queued, after the model has finished removing rows and the table can be rebuilt
// from the new count.
void MessageListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // The current message going, its neighbour takes over: the one after it, else the one before.
    if (const int current = currentRow(); current >= start && current <= end) {
        // When rows 3 to 5 of 10 go and row 4 is current, row 6 takes over. When rows 8 and 9 go,
        // row 7 does.
        const int next = end + 1 < rowCount() ? end + 1 : start - 1;
        _currentId = next >= 0 && next < _model->rowCount() ? _model->message(next).id : QString();
    }
    QMetaObject::invokeMethod(this, &MessageListView::resetTable, Qt::QueuedConnection);
}

// Rows with exact heights are measured again. Rows still on estimates get a fresh estimate, so
// they do not keep a stale height until the refiner reaches them.
void MessageListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!_model || !topLeft.isValid())
        return;
    const Anchor kept = anchor();
    int changedFrom = -1;
    for (int row = topLeft.row(); row <= bottomRight.row() && row < rowCount(); ++row) {
        if (_exact.at(row)) {
            if (measure(row) && changedFrom < 0)
                changedFrom = row;
        } else {
            const int estimate = BubbleLayout::estimateHeight(inputFor(row), contentWidth());
            if (estimate != _heights.at(row)) {
                _heights[row] = estimate;
                if (changedFrom < 0)
                    changedFrom = row;
            }
        }
    }
    if (changedFrom >= 0) {
        rebuildOffsets(changedFrom);
        restore(kept);
    }
    settleVisible();
    viewport()->update();
}

void MessageListView::reset()
{
    QAbstractItemView::reset();
    resetTable();
}

void MessageListView::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    updateScrollRange();
}

// The viewport is never shifted by pixels; it is repainted whole. Rows scrolled into view are
// settled, and hover is checked again because content moved under a pointer that stayed still.
void MessageListView::scrollContentsBy(int, int)
{
    if (!_settling)
        settleVisible();
    updateHover(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

void MessageListView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    Anchor kept = anchor();
    // The scroll range already follows the new height: whether the list was at its end is judged by
    // the old one, so a list that shrinks (a banner came in above it) keeps its newest row in view.
    if (event->oldSize().isValid()) {
        // Works back to the old viewport height: a new height of 500 after 600 gives 500 - (500 -
        // 600) = 600.
        const int oldViewport = viewport()->height() - (event->size().height() - event->oldSize().height());
        kept.atBottom = kept.atBottom || scrollValue() >= std::max(0, contentHeight() - oldViewport) - 1;
    }
    // Layouts depend on width, so a new width drops them all and marks every row inexact. The old
    // heights remain as estimates until measured again.
    if (contentWidth() != _lastWidth) {
        _lastWidth = contentWidth();
        _layouts.clear();
        _exact.fill(false, _heights.size());
        _unmeasured = int(_heights.size());
        _refineCursor = 0;
        scheduleRefine();
    }
    restore(kept);
    settleVisible();
}

// Paints only the rows that meet the damaged area. The painter is moved to each row's top, so the
// delegate paints in row coordinates.
void MessageListView::paintEvent(QPaintEvent *event)
{
    if (!_model || _heights.isEmpty())
        return;
    QPainter painter(viewport());
    const int top = scrollValue() + event->rect().top();
    const int bottom = scrollValue() + event->rect().bottom();
    int row = rowAt(top);
    // A top in the top padding starts at the first row. A top past the content paints nothing.
    if (row < 0)
        row = top < kListPadding ? 0 : rowCount();
    const int framed = showsFocusFrame() ? currentRow() : -1;
    for (; row < rowCount() && rowTop(row) <= bottom; ++row) {
        painter.save();
        painter.translate(0, rowTop(row) - scrollValue());
        const RowLayout &layout = layoutFor(row);
        const MessageEntity &m = _model->message(row);
        const RowPaintState state = paintStateFor(row);
        _delegate->paintRow(painter, layout, m, state);
        if (row == framed)
            paintFocusFrame(painter, layout);
        painter.restore();
    }
}

// The decorator fills the state first. Highlight, text selection and swipe from the view are then
// set on top of it.
RowPaintState MessageListView::paintStateFor(int row) const
{
    RowPaintState state;
    const MessageEntity &m = _model->message(row);
    if (_paintDecorator)
        _paintDecorator(state, m);
    if (_highlightId && *_highlightId == m.id)
        state.highlight = _highlightAmount;
    else if (_fadingId && *_fadingId == m.id)
        state.highlight = _fadingAmount;
    if (_textSelection.messageId() == m.id)
        state.selection = _textSelection.span();
    if (row == _swipeRow) {
        state.swipeOffset = _swipeOffset;
        state.swipeArmed = _swipeArmed;
    }
    return state;
}

void MessageListView::mousePressEvent(QMouseEvent *event)
{
    press(event, false);
}

// `twice` is true for a double click. Any press stops a scroll animation and resets the drag, long
// press and selection state of the previous press.
void MessageListView::press(QMouseEvent *event, bool twice)
{
    setFocus(Qt::MouseFocusReason);
    _scrollAnimation->stop();
    const QPoint pos = event->position().toPoint();
    _pressRow = rowAt(pos.y() + scrollValue());
    _pressPos = pos;
    _lastDragPos = pos;
    _dragging = false;
    _longPressFired = false;
    _pressSelects = false;
    // A press below or above all rows only clears the text selection, and only for the left
    // button.
    if (_pressRow < 0) {
        if (event->button() == Qt::LeftButton)
            clearTextSelection();
        return;
    }
    // The keyboard goes on from the row the pointer chose, without a frame until a key moves it.
    _keyboardFrame = false;
    setCurrentRow(_pressRow);
    const RowLayout &layout = layoutFor(_pressRow);
    const QPoint inRow(pos.x(), pos.y() + scrollValue() - rowTop(_pressRow));
    const RowHit hit = BubbleLayout::hitTest(layout, inRow);
    // A right press asks for the selection menu when it lands on the selection, or for a message
    // menu on a regular bubble. _pressRow is cleared, so the move and release that follow do
    // nothing.
    if (event->button() == Qt::RightButton) {
        if (isOnSelection(_pressRow, hit))
            Q_EMIT selectionMenuRequested(event->globalPosition().toPoint());
        else if (layout.kind == RowLayout::Kind::regular && layout.bubble.contains(inRow))
            Q_EMIT contextMenuRequested(_pressRow, event->globalPosition().toPoint());
        _pressRow = -1;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A word taken by a double click stays whole: only a single press selects by dragging.
    _pressSelects = pressText(_pressRow, hit, inRow, event->modifiers(), twice) && !twice;
    _pressOnWaveform = hit.part == RowHit::Part::waveform;
    // A long press is armed only on a regular bubble, and not on its waveform, which takes drags
    // for seeking.
    if (layout.kind == RowLayout::Kind::regular && layout.bubble.contains(inRow) && !_pressOnWaveform)
        _longPress.start();
    Q_EMIT rowPressed(_pressRow, hit, pos);
}

void MessageListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // With no left button held, or no row under the press, the move only updates hover and the
    // pointer shape.
    if (!(event->buttons() & Qt::LeftButton) || _pressRow < 0) {
        updateHover(pos);
        updateCursor(pos);
        return;
    }
    const RowLayout &layout = layoutFor(_pressRow);
    // The drag point is put in the pressed row's coordinates, and the selection stays inside the
    // text block where it began.
    if (_pressSelects && _pressRow < rowCount()) {
        _textSelection.dragTo(BubbleTextSelection::blockOf(layout, _textSelection.block()),
                              QPoint(pos.x(), pos.y() + scrollValue() - rowTop(_pressRow)));
        repaintRow(_textSelection.messageId());
        // Selecting is no press held still and no click.
        if (!_textSelection.isEmpty() && !_dragging) {
            _dragging = true;
            _longPress.stop();
        }
        return;
    }
    const QPoint pressInRow(_pressPos.x(), _pressPos.y() + scrollValue() - rowTop(_pressRow));
    const bool onBubble = layout.kind == RowLayout::Kind::regular && layout.bubble.contains(pressInRow);
    // Moving 6 pixels or more (Manhattan distance) turns the press into a drag and cancels the
    // long press.
    if (!_dragging && (pos - _pressPos).manhattanLength() >= 6) {
        _dragging = true;
        _longPress.stop();
        const RowHit::Part part = BubbleLayout::hitTest(layout, pressInRow).part;
        // Only a drag that starts on the bubble (off its text and waveform) swipes.
        if (onBubble && part != RowHit::Part::text && part != RowHit::Part::waveform
            && part != RowHit::Part::transcript) {
            _swipeBack->stop();
            _swipeRow = _pressRow;
            _swipeOffset = 0;
            _swipeArmed = false;
        }
        if (_pressOnWaveform)
            Q_EMIT waveformSeek(_pressRow, pos, WaveformSeekPhase::start);
    } else if (_dragging && _pressOnWaveform) {
        Q_EMIT waveformSeek(_pressRow, pos, WaveformSeekPhase::move);
    }
    if (_dragging && _swipeRow == _pressRow) {
        // Adds each horizontal move to the offset and clamps it to 0..72, so only a drag to the
        // right shows: 40 plus a move of 5 gives 45, which reaches the 42 needed to arm.
        const qreal next = std::clamp<qreal>(_swipeOffset + (pos.x() - _lastDragPos.x()), 0, kSwipeMax);
        if (next != _swipeOffset) {
            _swipeOffset = next;
            if (_swipeOffset >= kSwipeArm && !_swipeArmed)
                _swipeArmed = true;
            else if (_swipeOffset < kSwipeArm && _swipeArmed)
                _swipeArmed = false;
            viewport()->update();
        }
    }
    _lastDragPos = pos;
}

void MessageListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The long press is cancelled before anything else, and the press row is cleared, so later
    // moves without a press only hover.
    _longPress.stop();
    const int row = _pressRow;
    _pressRow = -1;
    if (row < 0 || event->button() != Qt::LeftButton)
        return;
    // std::exchange also clears the flag for the next press.
    if (std::exchange(_pressSelects, false) && !_textSelection.isEmpty()) {
        // X11's selection clipboard, pasted with the middle button, as after any text selection.
        if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection())
            clipboard->setText(selectedText(), QClipboard::Selection);
    }
    if (_dragging) {
        _dragging = false;
        if (_pressOnWaveform) {
            _pressOnWaveform = false;
            Q_EMIT waveformSeek(row, event->position().toPoint(), WaveformSeekPhase::end);
            return;
        }
        // The row springs back from wherever it was. The reply fires only if the swipe was armed
        // at the moment of release.
        if (_swipeRow == row) {
            const bool reply = _swipeArmed;
            _swipeArmed = false;
            _swipeBack->stop();
            _swipeBack->setStartValue(_swipeOffset);
            _swipeBack->setEndValue(0.0);
            _swipeBack->start();
            if (reply)
                Q_EMIT swipeCompleted(row);
        }
        return;
    }
    // A long press that already fired consumes the click. So does a row removed while the button
    // was held.
    if (_longPressFired || row >= rowCount())
        return;
    const QPoint pos = event->position().toPoint();
    const RowLayout &layout = layoutFor(row);
    const QPoint inRow(pos.x(), pos.y() + scrollValue() - rowTop(row));
    Q_EMIT rowClicked(row, BubbleLayout::hitTest(layout, inRow), event->globalPosition().toPoint());
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, true);
}

void MessageListView::leaveEvent(QEvent *event)
{
    QAbstractItemView::leaveEvent(event);
    clearHover();
}

// Each signal is emitted only when its row actually changes to none.
void MessageListView::clearHover()
{
    if (_hoverRow != -1) {
        _hoverRow = -1;
        Q_EMIT hoveredRowChanged(-1);
    }
    if (_waveformHoverRow != -1) {
        _waveformHoverRow = -1;
        Q_EMIT waveformHovered(-1);
    }
}

// Leave events reach the viewport rather than the view, so hover is cleared here as well.
bool MessageListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        clearHover();
    return QAbstractItemView::viewportEvent(event);
}

// Only points inside the viewport that land on regular rows count. Other row kinds give -1.
int MessageListView::hoverableRowAt(const QPoint &pos)
{
    if (!viewport()->rect().contains(pos))
        return -1;
    const int row = rowAt(pos.y() + scrollValue());
    if (row >= 0 && layoutFor(row).kind != RowLayout::Kind::regular)
        return -1;
    return row;
}

int MessageListView::rowUnderPointer()
{
    return hoverableRowAt(viewport()->mapFromGlobal(QCursor::pos()));
}

// Waveform hover is tracked apart from row hover, and each emits only when its row changes.
void MessageListView::updateHover(const QPoint &pos)
{
    const int row = hoverableRowAt(pos);
    int waveformRow = -1;
    if (row >= 0) {
        const QPoint inRow(pos.x(), pos.y() + scrollValue() - rowTop(row));
        if (BubbleLayout::hitTest(layoutFor(row), inRow).part == RowHit::Part::waveform)
            waveformRow = row;
    }
    if (waveformRow != _waveformHoverRow) {
        _waveformHoverRow = waveformRow;
        Q_EMIT waveformHovered(waveformRow);
    }
    if (row != _hoverRow) {
        _hoverRow = row;
        Q_EMIT hoveredRowChanged(row);
    }
}

// Text and transcripts get the text cursor. A quote gets a pointing hand only when it is
// clickable. Any other part the hit test names, other than none and the bare bubble, gets a
// pointing hand.
void MessageListView::updateCursor(const QPoint &pos)
{
    const int row = rowAt(pos.y() + scrollValue());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (row >= 0) {
        const RowLayout &layout = layoutFor(row);
        const QPoint inRow(pos.x(), pos.y() + scrollValue() - rowTop(row));
        switch (BubbleLayout::hitTest(layout, inRow).part) {
        case RowHit::Part::quote:
            if (layout.quoteClickable)
                shape = Qt::PointingHandCursor;
            break;
        case RowHit::Part::text:
        case RowHit::Part::transcript:
            shape = Qt::IBeamCursor;
            break;
        case RowHit::Part::none:
        case RowHit::Part::bubble:
            break;
        default:
            shape = Qt::PointingHandCursor;
            break;
        }
    }
    // The cursor is set only when its shape changes.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

} // namespace vesk
