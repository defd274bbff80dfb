#pragma once

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vesk {

// The layers the main view stacks over its layout, bottom to top. (Refused message actions show as the
// window's notices; the effects cover the layout and these layers alike.)
enum class MainOverlay { Banner, CallCard, HuddleInvite };

// Holds the main view's overlay layers in their order above the layout. Each layer is only as large as
// its content, placed at its alignment.
class MainOverlayStack
{
public:
    explicit MainOverlayStack(QWidget *host);

    // Places `layer` (the host takes it; none empties the place).
    void set(MainOverlay which, QWidget *layer, Qt::Alignment alignment);
    QWidget *layer(MainOverlay which) const { return _layers.value(which).widget; }
    // Lays every layer out again in `area` and restores the order.
    void relayout(const QRect &area);

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        Qt::Alignment alignment;
    };

    QWidget *_host;
    QMap<MainOverlay, Entry> _layers;
};

} // namespace vesk
