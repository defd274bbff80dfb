/*
 * Keeps one overlay widget per MainOverlay slot over the main view. Each widget is reparented to
 * the host, sized from its size hints within an area and raised in the enum's order. set replaces
 * or clears a slot and then lays all slots out again in the host's rect.
 */
#include "main_overlay_stack.h"

#include <QStyle>

namespace vesk {

MainOverlayStack::MainOverlayStack(QWidget *host)
    : _host(host)
{ }

void MainOverlayStack::set(MainOverlay which, QWidget *layer, Qt::Alignment alignment)
{
    // A different previous widget is deleted later; setting the same widget again keeps it.
    if (QWidget *previous = _layers.value(which).widget; previous && previous != layer)
        previous->deleteLater();
    if (!layer) {
        _layers.remove(which);
        return;
    }
    layer->setParent(_host);
    _layers.insert(which, Entry {layer, alignment});
    layer->show();
    relayout(_host->rect());
}

void MainOverlayStack::relayout(const QRect &area)
{
    // QMap keeps the enum's order: each later layer is raised over the earlier ones.
    for (auto it = _layers.cbegin(); it != _layers.cend(); ++it) {
        QWidget *layer = it->widget;
        if (!layer)
            continue;
        // The size hint is clipped to the area but never below the minimum size hint.
        const QSize wanted = layer->sizeHint().boundedTo(area.size()).expandedTo(layer->minimumSizeHint());
        layer->setGeometry(QStyle::alignedRect(Qt::LeftToRight, it->alignment, wanted, area));
        layer->raise();
    }
}

} // namespace vesk
