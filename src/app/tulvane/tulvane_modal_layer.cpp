#include "tulvane/tulvane_modal_layer.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elevation.h"
#include "tulvane/tulvane_enter_key.h"
#include "tulvane/tulvane_role.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::tulvane {

namespace {

// Distance kept between a dialog or a panel and the window's edges.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
// What a dialog leaves of a window too small for the distances above.
constexpr int kDialogMinInset = 8;
constexpr int kPanelInset = 8;
constexpr int kPanelGap = 4;
constexpr int kSheetMaxWidth = 640;

QColor defaultBarrier(TulvaneModalLayer::Kind kind)
{
    return kind == TulvaneModalLayer::Kind::AnchoredPanel ? colors::transparent : colors::barrier;
}

// Outside a QDialog a button takes only Space: in every layer Return and Enter press the focused button
// too. Watched application-wide, so the key is seen by the widget it was sent to, before that widget.
class LayerButtonKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isPlainEnterPress(event))
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled() || !TulvaneModalLayer::enclosing(button))
            return false;
        button->click();
        return true;
    }
};

// Once per process, with the first layer.
void installLayerButtonKeys()
{
    static QPointer<LayerButtonKeys> keys;
    if (keys || !QCoreApplication::instance())
        return;
    keys = new LayerButtonKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keys);
}

TulvaneRole surfaceRole(TulvaneModalLayer::Kind kind)
{
    switch (kind) {
    case TulvaneModalLayer::Kind::Dialog:
        return TulvaneRole::Dialog;
    case TulvaneModalLayer::Kind::BottomSheet:
        return TulvaneRole::BottomSheet;
    case TulvaneModalLayer::Kind::AnchoredPanel:
        return TulvaneRole::Card;
    }
    return TulvaneRole::Card;
}

// The widest surface a layer of `kind` takes in a window `windowWidth` px wide.
int widestSurface(TulvaneModalLayer::Kind kind, const TulvaneLayerOptions &options, int windowWidth)
{
    switch (kind) {
    case TulvaneModalLayer::Kind::Dialog:
        return qMax(windowWidth - 2 * options.windowMargin.value_or(kDialogMinInset), 0);
    case TulvaneModalLayer::Kind::BottomSheet:
        return qMin(windowWidth, kSheetMaxWidth);
    case TulvaneModalLayer::Kind::AnchoredPanel:
        return qMax(windowWidth - 2 * kPanelInset, 0);
    }
    return windowWidth;
}

bool takesTabFocus(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

TulvaneModalLayer::TulvaneModalLayer(QWidget *window, QWidget *content, Kind kind,
                                     const TulvaneLayerOptions &options, QWidget *anchor)
    : QWidget(window)
    , _kind(kind)
    , _options(options)
    , _content(content)
    , _surface(new QFrame(this))
    , _anchor(anchor)
    , _returnFocus(window->focusWidget())
    , _sheetFraction(options.sheetHeightFraction)
{
    installLayerButtonKeys();
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(_surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    styleSurface();
    _surface->installEventFilter(this);
    relayout();
    show();
    raise();
    moveFocusIn();
}

void TulvaneModalLayer::styleSurface()
{
    _surface->setObjectName(QStringLiteral("tulvaneLayerSurface"));
    if (_options.bareContent) {
        _surface->setStyleSheet(QStringLiteral("#tulvaneLayerSurface { background: transparent; }"));
        return;
    }
    applyRole(_surface, surfaceRole(_kind));
    if (!_options.shadow)
        _surface->setGraphicsEffect(nullptr);
    if (!_options.surface && !_options.cornerRadius)
        return;
    QString rule = QStringLiteral("#tulvaneLayerSurface {");
    if (_options.surface)
        rule += QStringLiteral(" background-color: %1;").arg(_options.surface->name(QColor::HexArgb));
    if (_options.cornerRadius) {
        const int r = *_options.cornerRadius;
        rule += _kind == Kind::BottomSheet
            ? QStringLiteral(" border-top-left-radius: %1px; border-top-right-radius: %1px;").arg(r)
            : QStringLiteral(" border-radius: %1px;").arg(r);
    }
    _surface->setStyleSheet(rule + QStringLiteral(" }"));
}

void TulvaneModalLayer::relayout()
{
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    fitContentWidth();
    _surface->setGeometry(surfaceGeometry());
}

void TulvaneModalLayer::fitContentWidth()
{
    // The content's fixed or minimum width is the width it prefers: a window narrower than that gets a
    // surface as wide as the window allows, the content laid out in it.
    if (_content->minimumWidth() != _fittedMinimumWidth)
        _preferredMinimumWidth = _content->minimumWidth();
    _fittedMinimumWidth = qMin(_preferredMinimumWidth, widestSurface(_kind, _options, width()));
    if (_content->minimumWidth() != _fittedMinimumWidth)
        _content->setMinimumWidth(_fittedMinimumWidth);
}

QRect TulvaneModalLayer::surfaceGeometry() const
{
    const QSize hint = _surface->sizeHint().expandedTo(_surface->minimumSizeHint());
    const int w = width();
    const int h = height();
    switch (_kind) {
    case Kind::Dialog: {
        if (_options.windowCorner)
            return cornerGeometry(hint, *_options.windowCorner);
        // A small window gives up the usual margins before the dialog gives up room; a margin the
        // dialog asked for is kept.
        const int insetX
            = _options.windowMargin.value_or(qBound(kDialogMinInset, (w - hint.width()) / 2, kDialogInsetX));
        const int insetY
            = _options.windowMargin.value_or(qBound(kDialogMinInset, (h - hint.height()) / 2, kDialogInsetY));
        QSize size = hint.boundedTo(QSize(w - 2 * insetX, h - 2 * insetY));
        // Narrower than it asked: wrapped texts take more lines.
        if (size.width() < hint.width() && _surface->hasHeightForWidth())
            size.setHeight(qMin(_surface->heightForWidth(size.width()), h - 2 * insetY));
        return QRect(QPoint((w - size.width()) / 2, (h - size.height()) / 2), size);
    }
    case Kind::BottomSheet: {
        const int sheetWidth = qMin(w, kSheetMaxWidth);
        const int maxHeight = int(h * _options.sheetMaxHeightFraction);
        int sheetHeight = _sheetFraction ? int(h * *_sheetFraction) : _surface->heightForWidth(sheetWidth);
        if (sheetHeight < 0)
            sheetHeight = hint.height();
        sheetHeight = qMin(sheetHeight, qMax(maxHeight, 0));
        return QRect((w - sheetWidth) / 2, h - sheetHeight, sheetWidth, sheetHeight);
    }
    case Kind::AnchoredPanel: {
        const QSize size = hint.boundedTo(QSize(w - 2 * kPanelInset, h - 2 * kPanelInset));
        QRect anchorRect(QPoint(w / 2, h / 2), QSize(0, 0));
        if (_anchor)
            anchorRect = QRect(_anchor->mapTo(parentWidget(), QPoint(0, 0)), _anchor->size());
        // Below the anchor, or above it when there is no room below; always inside the window.
        int y = anchorRect.bottom() + 1 + kPanelGap;
        if (y + size.height() > h - kPanelInset)
            y = anchorRect.top() - kPanelGap - size.height();
        y = qBound(kPanelInset, y, h - kPanelInset - size.height());
        const int x = qBound(kPanelInset, anchorRect.left(), w - kPanelInset - size.width());
        return QRect(QPoint(x, y), size);
    }
    }
    return {};
}

QRect TulvaneModalLayer::cornerGeometry(const QSize &hint, Qt::Corner corner) const
{
    const QPoint inset = _options.cornerInset;
    const QSize room(widestSurface(_kind, _options, width()), qMax(height() - 2 * kDialogMinInset, 0));
    const QSize size = hint.boundedTo(room);
    const bool left = corner == Qt::TopLeftCorner || corner == Qt::BottomLeftCorner;
    const bool top = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    // A window too small for the insets gives them up before the surface gives up room, as a centred
    // dialog gives up its margins.
    const int x = left ? qMin(inset.x(), width() - kDialogMinInset - size.width())
                       : qMax(width() - inset.x() - size.width(), kDialogMinInset);
    const int y = top ? qMin(inset.y(), height() - kDialogMinInset - size.height())
                      : qMax(height() - inset.y() - size.height(), kDialogMinInset);
    return QRect(QPoint(qBound(0, x, qMax(width() - size.width(), 0)),
                        qBound(0, y, qMax(height() - size.height(), 0))),
                 size);
}

void TulvaneModalLayer::dragSheet(qreal deltaY)
{
    if (_kind != Kind::BottomSheet || !_options.sheetMinHeightFraction || !_sheetFraction || height() <= 0)
        return;
    // Below the lowest fraction the sheet follows the pointer down, so letting go there reads as closing.
    _sheetFraction = qBound(0.0, *_sheetFraction - deltaY / height(), _options.sheetMaxHeightFraction);
    _surface->setGeometry(surfaceGeometry());
}

void TulvaneModalLayer::endSheetDrag()
{
    if (!_options.sheetMinHeightFraction || !_sheetFraction)
        return;
    if (*_sheetFraction < *_options.sheetMinHeightFraction)
        dismiss(0);
}

void TulvaneModalLayer::moveFocusIn()
{
    QWidget *target = _options.initialFocus && isAncestorOf(_options.initialFocus)
        ? _options.initialFocus.data()
        : nullptr;
    // Widgets added to the content later sit elsewhere in the window's chain: walk all of it.
    for (QWidget *w = nextInFocusChain(); !target && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && takesTabFocus(w))
            target = w;
    }
    (target ? target : this)->setFocus(Qt::PopupFocusReason);
}

bool TulvaneModalLayer::focusNextPrevChild(bool next)
{
    // Tab cycles through the layer's own widgets only.
    QWidget *start = focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != this && isAncestorOf(w) && takesTabFocus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != start);
    return true;
}

void TulvaneModalLayer::dismiss(int result)
{
    if (_finished)
        return;
    _finished = true;
    hide();
    if (_returnFocus && _returnFocus->isVisible())
        _returnFocus->setFocus(Qt::PopupFocusReason);
    Q_EMIT finished(result);
    deleteLater();
}

TulvaneModalLayer *TulvaneModalLayer::enclosing(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<TulvaneModalLayer *>(w))
            return layer;
    }
    return nullptr;
}

bool TulvaneModalLayer::event(QEvent *event)
{
    // Keys typed inside the layer are the layer's: the window's shortcuts below it must not fire.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool TulvaneModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank.
    if (watched == _surface && event->type() == QEvent::LayoutRequest) {
        fitContentWidth();
        _surface->setGeometry(surfaceGeometry());
    }
    return QWidget::eventFilter(watched, event);
}

void TulvaneModalLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _options.barrier.value_or(defaultBarrier(_kind)));
}

void TulvaneModalLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (_options.dismissOnBarrierClick && !_surface->geometry().contains(event->position().toPoint()))
        dismiss(0);
}

void TulvaneModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (_options.closeOnEscape)
            dismiss(0);
        return;
    }
    // Keys the content left unused stay inside the layer.
    event->accept();
}

} // namespace vesk::tulvane
