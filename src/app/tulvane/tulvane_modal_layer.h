#pragma once

#include "tulvane/tulvane_layer_options.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QFrame;

namespace vesk::tulvane {

// One modal layer inside a top-level window: a barrier over the whole window and one surface holding
// the content, centred (dialog), at the bottom (sheet) or next to an anchor widget (panel). Nothing
// below the barrier takes clicks or window shortcuts; Tab stays inside the layer; Esc closes it; Return and
// Enter press the focused button; the keyboard focus moves in when it opens and back to where it was when it
// closes. Created through TulvaneOverlay.
class TulvaneModalLayer : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Dialog, BottomSheet, AnchoredPanel };

    TulvaneModalLayer(QWidget *window, QWidget *content, Kind kind, const TulvaneLayerOptions &options,
                      QWidget *anchor = nullptr);

    Kind kind() const { return _kind; }
    QWidget *content() const { return _content; }
    // The frame that carries the surface colour, corners and shadow.
    QFrame *surface() const { return _surface; }
    bool isFinished() const { return _finished; }

    // Closes the layer: focus goes back, finished(result) is emitted once and the layer is deleted later.
    void dismiss(int result = 0);
    // The layer that holds `widget`, if any.
    static TulvaneModalLayer *enclosing(const QWidget *widget);

    // Places the barrier over the window and the surface inside it; the overlay calls it on resize.
    void relayout();

    // Bottom sheets with a drag range: the sheet's height as a fraction of the window's, moved by a
    // drag of `deltaY` px (down shrinks it) up to the highest fraction; endSheetDrag closes a sheet left
    // below its lowest fraction.
    std::optional<qreal> sheetHeightFraction() const { return _sheetFraction; }
    void dragSheet(qreal deltaY);
    void endSheetDrag();

Q_SIGNALS:
    void finished(int result);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void styleSurface();
    void fitContentWidth();
    QRect surfaceGeometry() const;
    QRect cornerGeometry(const QSize &hint, Qt::Corner corner) const;
    void moveFocusIn();

    Kind _kind;
    TulvaneLayerOptions _options;
    QWidget *_content;
    QFrame *_surface;
    QPointer<QWidget> _anchor;
    QPointer<QWidget> _returnFocus;
    bool _finished = false;
    std::optional<qreal> _sheetFraction;
    int _preferredMinimumWidth = 0;
    int _fittedMinimumWidth = -1;
};

} // namespace vesk::tulvane
