/*
 * Shows a list of emoji strings as a wrapping icon-mode list whose cell size is recomputed on each
 * resize so a fixed number of columns fits. Clicks and Enter, Return or Space on the current cell
 * both go through choose, which emits the cell's text.
 */
#include "features/chat/presentation/widgets/fx/emoji_grid_view.h"

#include "features/chat/presentation/widgets/fx/emoji_cell_delegate.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>

namespace vesk {

namespace {

// Cells per row.
constexpr int kColumns = 7;
// Pixels between cells, taken out of each grid slot.
constexpr int kGap = 6;

} // namespace

EmojiGridView::EmojiGridView(const QStringList &emojis, QWidget *parent)
    : QListView(parent)
    , _model(new QStringListModel(emojis, this))
{
    setModel(_model);
    setItemDelegate(new EmojiCellDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(this, &QListView::clicked, this, &EmojiGridView::choose);
}

QStringList EmojiGridView::emojis() const
{
    return _model->stringList();
}

QRect EmojiGridView::cellRect(int row) const
{
    return visualRect(_model->index(row));
}

void EmojiGridView::resizeEvent(QResizeEvent *event)
{
    // Seven columns whatever the width: each grid slot is a cell plus one gap.
    // The view lays rows out leaving room for a scroll bar that may appear, and wraps a row that fills
    // its width exactly: seven slots fit what is left.
    int available = viewport()->width() - 1;
    if (!verticalScrollBar()->isVisible())
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The 14 px floor keeps cells at least 8 px wide in a very narrow view.
    const int slot = qMax(available / kColumns, kGap + 8);
    setGridSize(QSize(slot, slot));
    setIconSize(QSize(slot - kGap, slot - kGap));
    // The base call comes after the new sizes, so its relayout uses them.
    QListView::resizeEvent(event);
}

void EmojiGridView::keyPressEvent(QKeyEvent *event)
{
    // These keys act only with a current cell; everything else, arrows included, goes to
    // QListView.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && currentIndex().isValid()) {
        event->accept();
        choose(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void EmojiGridView::choose(const QModelIndex &index)
{
    if (index.isValid())
        Q_EMIT emojiChosen(index.data(Qt::DisplayRole).toString());
}

} // namespace vesk
