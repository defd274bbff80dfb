/*
 * A compact person list that sizes itself to its rows up to a fixed maximum height and paints rows
 * with PersonRowDelegate. Clicks and Space or Enter turn into chosen(index). showPhotosFrom hands
 * a photo cache to the delegate and repaints the viewport whenever the cache reports a ready
 * image.
 */
#include "features/chat/presentation/widgets/dialogs/person_list_view.h"

#include "core/services/media_image_cache.h"
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vesk {

PersonListView::PersonListView(int maxHeight, QWidget *parent)
    : QListView(parent)
    , _maxHeight(maxHeight)
{
    setItemDelegate(new PersonRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
}

void PersonListView::showPhotosFrom(MediaImageCache *cache)
{
    auto *delegate = qobject_cast<PersonRowDelegate *>(itemDelegate());
    // With no cache, or a delegate that is not a PersonRowDelegate, rows keep showing emojis.
    if (!cache || !delegate)
        return;
    delegate->setPhotoCache(cache);
    connect(cache, &MediaImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

QSize PersonListView::sizeHint() const
{
    int height = 0;
    // Rows are summed only until the cap is reached. With rows of 46, 54 and 46 and a maximum of
    // 120, the sums are 46, 100 and 146, the loop stops, and the hint is 120. No model or no rows
    // gives a height of 0.
    for (int row = 0; model() && row < model()->rowCount() && height < _maxHeight; ++row)
        height += sizeHintForRow(row);
    return {QListView::sizeHint().width(), qMin(height, _maxHeight)};
}

QSize PersonListView::minimumSizeHint() const
{
    // The minimum height equals the preferred height, so a layout cannot squeeze the list below
    // its rows or its cap.
    return {100, sizeHint().height()};
}

void PersonListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const QRect action = PersonRowDelegate::actionRect(index, visualRect(index));
    // A row without an action is chosen by a click anywhere on it; a row with an action is chosen
    // only by a click inside its button.
    if (action.isEmpty() || action.contains(event->position().toPoint()))
        Q_EMIT chosen(index);
}

void PersonListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Unlike a click, the keys choose the current row whether or not it has an action button.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT chosen(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace vesk
