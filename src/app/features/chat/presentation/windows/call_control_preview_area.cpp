/*
 * Lays out the one-to-one preview: two person cards and, to their right, either the peer's shared
 * screen or the presenter card. refresh reads the model, fills both cards, shows at most one of
 * the side panels, and turns compact mode on while either shows. resizeCards then sizes the cards
 * through the layout helpers, and place positions them. A card's sideChanged signal also calls
 * place, so the row follows card size changes.
 */
#include "call_control_preview_area.h"

#include "call_control_layout.h"
#include "call_control_window_model.h"
#include "call_person_card.h"
#include "presenter_broadcasting_card.h"
#include "screen_preview.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QPainter>

namespace vesk {

CallControlPreviewArea::CallControlPreviewArea(CallControlWindowModel &model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _own(new CallPersonCard(model.engine(), CallPersonCard::Style::card, this))
    , _peer(new CallPersonCard(model.engine(), CallPersonCard::Style::card, this))
    , _screen(new ScreenPreview(model, this))
    , _presenter(new PresenterBroadcastingCard(this))
{
    setObjectName(QStringLiteral("callControlPreview"));
    _screen->hide();
    _presenter->hide();
    for (CallPersonCard *card : {_own, _peer}) {
        connect(card, &CallPersonCard::layoutToggled, &_model, &CallControlWindowModel::toggleCameraLayout);
        connect(card, &CallPersonCard::sideChanged, this, &CallControlPreviewArea::place);
    }
    connect(_presenter, &PresenterBroadcastingCard::layoutToggled, &_model,
            &CallControlWindowModel::toggleCameraLayout);
    connect(_presenter, &PresenterBroadcastingCard::sharePressed, this,
            [this](QWidget *anchor) { _model.handleScreenSharePressed(anchor); });
    refresh();
}

void CallControlPreviewArea::refresh()
{
    const QVariantMap &snapshot = _model.snapshot();
    const bool hasRemoteScreen = _model.screenSocket() != nullptr;
    // Presenting counts only when no remote screen arrives; a remote screen takes the right-hand
    // space instead of the presenter card.
    const bool presenting = _model.isScreenSharing() && !hasRemoteScreen;
    const bool cameraOn = snapshot.value(QStringLiteral("isCameraOn")).toBool();
    // The earlier mode is kept so that the cards animate only when the mode changes, not on every
    // refresh.
    const bool compactBefore = _compact;
    _compact = hasRemoteScreen || presenting;
    const std::optional<quint16> ownCameraPort = _model.ownCameraPort();
    // With a remote screen and the camera overlay on, the cameras go to the screen preview and the
    // cards show only pictures.
    const bool camerasInCards = !hasRemoteScreen || !_model.overlayOnScreen();
    RemoteScreenSocket *remoteCamera = _model.cameraSocket();

    CallPersonCard::Content own;
    own.caption = QStringLiteral("Você");
    own.picturePath = CallControlLayout::text(snapshot, QStringLiteral("myAvatarFilePath"));
    if (camerasInCards)
        own.cameraPort = ownCameraPort;
    own.cameraFailure = _model.ownCameraFailure();
    _own->setContent(own);
    // The layout switch shows on the own card only in compact mode with the own camera on, and on
    // the peer card only in compact mode with a remote camera stream.
    _own->setLayoutControl(_compact && cameraOn, _model.overlayOnScreen());

    CallPersonCard::Content peer;
    peer.caption = tulvane::isolatedName(_model.peerName());
    peer.picturePath = CallControlLayout::text(snapshot, QStringLiteral("avatarFilePath"));
    peer.stream = camerasInCards ? remoteCamera : nullptr;
    _peer->setContent(peer);
    _peer->setLayoutControl(_compact && remoteCamera, _model.overlayOnScreen());

    _screen->setVisible(hasRemoteScreen);
    if (hasRemoteScreen)
        _screen->refresh(ownCameraPort, _model.screenSocket(), remoteCamera);
    _presenter->setVisible(presenting);
    if (presenting)
        _presenter->refresh(snapshot, _model.overlayOnScreen());
    // Sizing comes before placing, because place reads the cards' current widths and heights.
    resizeCards(compactBefore != _compact);
    place();
}

void CallControlPreviewArea::resizeCards(bool animate)
{
    // Cards are sized inside a 12-pixel margin on every side.
    const QSizeF inner = QSizeF(size()) - QSizeF(2 * kMargin, 2 * kMargin);
    const double side = CallControlLayout::cardSide(inner, _compact);
    _own->setSide(side, animate);
    _peer->setSide(side, animate);
}

void CallControlPreviewArea::place()
{
    const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int rowWidth = _own->width() + 8 + _peer->width();
    // Centred mode centres the two cards with their 8-pixel gap; compact mode packs them at the
    // left. Each card is centred vertically on its own height.
    int x = _compact ? inner.left() : inner.left() + (inner.width() - rowWidth) / 2;
    const int y = inner.top() + (inner.height() - _own->height()) / 2;
    _own->move(x, y);
    x += _own->width() + 8;
    _peer->move(x, inner.top() + (inner.height() - _peer->height()) / 2);
    // The side panels take whatever width is left after a 10-pixel gap, floored at zero when the
    // cards fill the row.
    x += _peer->width() + 10;
    const QRect rest(x, inner.top(), std::max(0, inner.right() + 1 - x), inner.height());
    _screen->setGeometry(rest);
    _presenter->setGeometry(rest);
}

void CallControlPreviewArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize never animates; only a mode change in refresh does.
    resizeCards(false);
    place();
}

void CallControlPreviewArea::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), tulvane::call::panel);
}

} // namespace vesk
