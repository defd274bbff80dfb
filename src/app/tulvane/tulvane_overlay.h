#pragma once

#include "tulvane/tulvane_layer_options.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_notice.h"

#include <QList>
#include <QObject>
#include <QPointer>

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

    // Queues a notice; notices show one at a time, in the order given.
    void showSnackbar(const TulvaneNotice &notice);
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

} // namespace vesk::tulvane
