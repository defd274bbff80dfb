/*
 * Turns raw mouse input into two signals in place of Qt's selection handling. A left press starts
 * a single-shot timer, and if the press is still held in place when the timer fires, the row is
 * reported as long-pressed. A release while the timer is still running is a tap, reported together
 * with the part of the row hitHubRow finds under the pointer. The timer, a move of more than eight
 * pixels and the release all reset _pressedRow to -1, so each press yields at most one tap or one
 * long press. Arrow keys move the current index over selectable rows only.
 */
#include "hub_list_view.h"

#include "core/services/media_image_cache.h"
#include "hub_list_model.h"
#include "hub_row_delegate.h"
#include "tulvane/tulvane_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vesk {

HubListView::HubListView(HubListModel *model, MediaImageCache *photos, QWidget *parent)
    : QListView(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("hubList"));
    setModel(model);
    // The delegate is parented to the view, which deletes it.
    setItemDelegate(new HubRowDelegate(photos, this));
    // When any photo arrives, the whole viewport repaints, not just the rows that show that photo.
    if (photos)
        connect(photos, &MediaImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With selection off, only the current index marks a row, and the delegate draws it as a focus
    // outline.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    // Rows differ in height, and each row's height is asked of the delegate's sizeHint.
    setUniformItemSizes(false);
    setStyleSheet(QStringLiteral("QListView { background: %1; border: none; outline: none; }")
                      .arg(tulvane::colors::page.name()));
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        // The pressed row is cleared before the signal, so the release that follows finds no
        // pressed row and reports no tap.
        const int row = _pressedRow;
        _pressedRow = -1;
        if (row >= 0)
            Q_EMIT longPressed(row);
    });
}

QRect HubListView::rowRect(int row) const
{
    return visualRect(_model->index(row));
}

void HubListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    // Over empty space indexAt returns row -1, so a press below the last row starts no timer.
    _pressedRow = indexAt(event->position().toPoint()).row();
    _pressedAt = event->position().toPoint();
    if (_pressedRow >= 0) {
        setCurrentIndex(_model->index(_pressedRow));
        _longPress.start();
    }
    // The press is accepted without calling the base class, so Qt's own press and selection
    // handling never runs.
    event->accept();
}

void HubListView::mouseMoveEvent(QMouseEvent *event)
{
    // A press that moves is a scroll or a drag, not a long press.
    if (_pressedRow >= 0 && (event->position().toPoint() - _pressedAt).manhattanLength() > 8) {
        _longPress.stop();
        _pressedRow = -1;
    }
    QListView::mouseMoveEvent(event);
}

void HubListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = _pressedRow;
    // A tap needs the timer still running. After 500 ms it has fired and cleared the row, and a
    // move past the threshold has cleared it too.
    const bool tap = _longPress.isActive() && row >= 0;
    _longPress.stop();
    _pressedRow = -1;
    if (!tap || event->button() != Qt::LeftButton)
        return;
    const HubRow *hubRow = _model->rowAt(row);
    if (!hubRow)
        return;
    const HubHit hit = hitHubRow(*hubRow, rowRect(row), event->position().toPoint());
    // A tap outside every active part, such as on a title row away from its New button, is
    // dropped.
    if (hit != HubHit::None)
        Q_EMIT tapped(row, int(hit));
}

void HubListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(-1);
        return;
    case Qt::Key_Down:
        step(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            const HubRow *row = _model->rowAt(currentIndex().row());
            if (row && row->isSelectable())
                Q_EMIT tapped(currentIndex().row(),
                              int(row->kind == HubRowKind::Huddle ? HubHit::JoinLeave : HubHit::Body));
        }
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void HubListView::step(int direction)
{
    // With no current row, the search starts one step outside the list: at -1 going down, or at
    // rowCount going up. The first step then lands on the first or the last row.
    int row = currentIndex().isValid() ? currentIndex().row() : (direction > 0 ? -1 : _model->rowCount());
    for (row += direction; row >= 0 && row < _model->rowCount(); row += direction) {
        // Rows that open nothing are skipped; past either end the current index stays where it
        // was.
        if (_model->rowAt(row)->isSelectable()) {
            setCurrentIndex(_model->index(row));
            scrollTo(_model->index(row));
            return;
        }
    }
}

} // namespace vesk
