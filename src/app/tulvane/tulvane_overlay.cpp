/*
 * Keeps one overlay object per top-level window. It is found as a direct child of that window and
 * holds the window's modal layers in opening order. Each show call goes through open, which
 * appends the new layer to _layers and restacks, so the newest layer lies on top and the lazily
 * created snackbar host stays above every layer. The overlay filters its window's events: a resize
 * relays out each layer and the snackbars, and a newly added child widget triggers a restack.
 * placeInside and popupInsideWindow clamp a popup menu to the window and its screen.
 */
#include "tulvane/tulvane_overlay.h"

#include "tulvane/tulvane_snackbar_host.h"

#include <QChildEvent>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vesk::tulvane {

TulvaneOverlay &TulvaneOverlay::of(QWidget *widget)
{
    QWidget *window = widget->window();
    // The overlay is a direct QObject child of the window, so searching direct children finds it
    // without walking the widget tree; one created on a miss is owned by the window and found by
    // later calls.
    if (auto *existing = window->findChild<TulvaneOverlay *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TulvaneOverlay(window);
}

TulvaneOverlay::TulvaneOverlay(QWidget *window)
    : QObject(window)
    , _window(window)
{
    // Lets eventFilter see the window's resizes and added children for as long as the overlay
    // lives.
    window->installEventFilter(this);
}

TulvaneModalLayer *TulvaneOverlay::showDialog(QWidget *content, const TulvaneLayerOptions &options)
{
    return open(content, TulvaneModalLayer::Kind::Dialog, options, nullptr);
}

TulvaneModalLayer *TulvaneOverlay::showBottomSheet(QWidget *content, const TulvaneLayerOptions &options)
{
    return open(content, TulvaneModalLayer::Kind::BottomSheet, options, nullptr);
}

TulvaneModalLayer *TulvaneOverlay::showAnchoredPanel(QWidget *anchor, QWidget *content,
                                                     const TulvaneLayerOptions &options)
{
    return open(content, TulvaneModalLayer::Kind::AnchoredPanel, options, anchor);
}

TulvaneModalLayer *TulvaneOverlay::open(QWidget *content, TulvaneModalLayer::Kind kind,
                                        const TulvaneLayerOptions &options, QWidget *anchor)
{
    auto *layer = new TulvaneModalLayer(_window, content, kind, options, anchor);
    _layers.append(layer);
    // The layer leaves _layers as soon as it finishes; _layers holds QPointers, so a layer deleted
    // without finishing turns null and is skipped rather than dangling.
    connect(layer, &TulvaneModalLayer::finished, this, [this, layer] { _layers.removeAll(layer); });
    // Raising in list order puts the new layer above every older one, and then the snackbar host
    // above it.
    restack();
    return layer;
}

quint64 TulvaneOverlay::showSnackbar(const TulvaneNotice &notice)
{
    const quint64 ticket = snackbars()->enqueue(notice);
    // Restacking keeps a host created by this call above any layer opened before it.
    restack();
    return ticket;
}

TulvaneSnackbarHost *TulvaneOverlay::snackbars()
{
    // Created on first use; if the host is deleted the QPointer goes null and the next call
    // creates a new one.
    if (!_snackbars)
        _snackbars = new TulvaneSnackbarHost(_window);
    return _snackbars;
}

void TulvaneOverlay::keepSnackbarsClearOf(QWidget *widget)
{
    snackbars()->keepClearOf(widget);
}

QList<TulvaneModalLayer *> TulvaneOverlay::layers() const
{
    QList<TulvaneModalLayer *> open;
    for (const QPointer<TulvaneModalLayer> &layer : _layers) {
        // Skips layers already deleted and layers that have finished but are still listed, so the
        // result holds only open layers, oldest first.
        if (layer && !layer->isFinished())
            open.append(layer);
    }
    return open;
}

TulvaneModalLayer *TulvaneOverlay::topLayer() const
{
    const QList<TulvaneModalLayer *> open = layers();
    // The most recently opened layer still open, or null when none is open.
    return open.isEmpty() ? nullptr : open.last();
}

void TulvaneOverlay::restack()
{
    // Each raise() lifts a layer above the ones before it, so the last in the list ends on top.
    for (const QPointer<TulvaneModalLayer> &layer : std::as_const(_layers)) {
        if (layer)
            layer->raise();
    }
    if (_snackbars)
        _snackbars->raise();
}

bool TulvaneOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window) {
        if (event->type() == QEvent::Resize) {
            // Layers and the snackbar host size themselves to the window in relayout, so every
            // window resize must rerun it.
            for (const QPointer<TulvaneModalLayer> &layer : std::as_const(_layers)) {
                if (layer)
                    layer->relayout();
            }
            if (_snackbars)
                _snackbars->relayout();
        } else if (event->type() == QEvent::ChildAdded
                   && static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
            // A screen added to the window later must not cover open layers.
            restack();
        }
    }
    // The base filter returns false, so the window still receives every event seen here.
    return QObject::eventFilter(watched, event);
}

QPoint placeInside(const QPoint &wanted, const QSize &size, const QRect &area)
{
    // Example: area 800 × 600 at (0,0), size 200 × 100, wanted (700,550) gives x = max(0, min(700,
    // 600)) = 600 and y = max(0, min(550, 500)) = 500; a box 900 wide gives min = −100, then max =
    // 0.
    const int x = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

void popupInsideWindow(QMenu *menu, const QPoint &globalPos, const QWidget *context)
{
    // The style sheet decides the menu's padding: its size is known once it is polished.
    menu->ensurePolished();
    const QWidget *window = context->window();
    const QScreen *screen = window->screen();
    // Without a screen the rect is empty, so both screen-based steps below are skipped and the
    // window alone bounds the menu.
    const QRect screenArea = screen ? screen->availableGeometry() : QRect();
    // A window not shown has no place yet: its screen bounds the menu alone.
    QRect area = window->isVisible() ? window->geometry() : screenArea;
    if (!screenArea.isEmpty())
        area = area.intersected(screenArea);
    // A minimum width (a menu as wide as its button) wins over the size hint when the menu shows.
    const QSize size = menu->sizeHint().expandedTo(menu->minimumSize());
    // A window smaller than the menu cannot hold it: its screen bounds it alone.
    if (!screenArea.isEmpty() && (size.width() > area.width() || size.height() > area.height()))
        area = screenArea;
    // A top-level window's geometry() is in screen coordinates, like globalPos, so the clamp needs
    // no mapping.
    menu->popup(placeInside(globalPos, size, area));
}

} // namespace vesk::tulvane
