#pragma once

#include "tulvane/tulvane_layer_options.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_notice.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMenu;

namespace vesk::tulvane {

class TulvaneSnackbarHost;

// The in-window layers of one top-level window: modal dialogs, bottom sheets and anchored panels stacked
// in the order they opened, and the snackbar queue above them. Every screen opens its layers here so
// they share one barrier, one focus rule and one stacking order.
class TulvaneOverlay : public QObject
{
    Q_OBJECT

public:
    // The overlay of the top-level window that holds `widget`, created on first use.
    static TulvaneOverlay &of(QWidget *widget);

    QWidget *window() const { return _window; }

    // The layer takes ownership of `content`; it closes through TulvaneModalLayer::dismiss, Esc or the
    // barrier, and emits finished(result).
    TulvaneModalLayer *showDialog(QWidget *content, const TulvaneLayerOptions &options = {});
    TulvaneModalLayer *showBottomSheet(QWidget *content, const TulvaneLayerOptions &options = {});
    TulvaneModalLayer *showAnchoredPanel(QWidget *anchor, QWidget *content,
                                         const TulvaneLayerOptions &options = {});

    // Queues a notice; notices show one at a time, in the order given. Returns its ticket
    // (TulvaneSnackbarHost::withdraw).
    quint64 showSnackbar(const TulvaneNotice &notice);
    TulvaneSnackbarHost *snackbars();
    // Notices stand above `widget` while it shows (see TulvaneSnackbarHost::keepClearOf).
    void keepSnackbarsClearOf(QWidget *widget);

    // Open layers, bottom to top.
    QList<TulvaneModalLayer *> layers() const;
    TulvaneModalLayer *topLayer() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TulvaneOverlay(QWidget *window);
    TulvaneModalLayer *open(QWidget *content, TulvaneModalLayer::Kind kind,
                            const TulvaneLayerOptions &options, QWidget *anchor);
    void restack();

    QWidget *_window;
    QList<QPointer<TulvaneModalLayer>> _layers;
    QPointer<TulvaneSnackbarHost> _snackbars;
};

// Where a box of `size` wanted with its top left corner at `wanted` goes so that it lies inside `area`:
// moved up and left only as far as that takes, and never above or left of `area` (a box larger than
// `area` keeps `area`'s top left corner).
QPoint placeInside(const QPoint &wanted, const QSize &size, const QRect &area);

// Opens `menu` at `globalPos`, moved by placeInside to stay inside the window of `context` and on its
// screen: a menu opened near the window's bottom or right edge opens upwards or leftwards. A window too
// small for the menu leaves it to the screen.
void popupInsideWindow(QMenu *menu, const QPoint &globalPos, const QWidget *context);

} // namespace vesk::tulvane
