/*
 * Lays out the own tile and one tile per listed participant in a centred, wrapping flow inside a
 * vertically scrolling area. refresh reads the model's snapshot, builds each tile's content by
 * user id, deletes tiles for ids no longer listed, rebuilds the flow's order only when the id
 * order changed, then gives every tile its content. resizeTiles divides the viewport width among
 * all tiles and runs after every refresh and resize.
 */
#include "group_huddle_preview_area.h"

#include "call_control_layout.h"
#include "call_control_window_model.h"
#include "call_person_card.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_flow_layout.h"

#include <QScrollBar>

namespace vesk {

GroupHuddlePreviewArea::GroupHuddlePreviewArea(CallControlWindowModel &model, QWidget *parent)
    : QScrollArea(parent)
    , _model(model)
    , _content(new QWidget)
    , _flow(new tulvane::TulvaneFlowLayout(12, 12, _content))
    , _ownTile(new CallPersonCard(model.engine(), CallPersonCard::Style::groupTile, _content))
{
    setObjectName(QStringLiteral("groupHuddlePreview"));
    setFrameShape(QFrame::NoFrame);
    // Without horizontal scrolling and with a resizable widget, the content follows the viewport's
    // width, so the flow wraps into lines instead of growing sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    const QString ground = tulvane::call::css(tulvane::call::panel);
    setStyleSheet(QStringLiteral("QScrollArea, #groupTiles { background: %1; }").arg(ground));
    _content->setObjectName(QStringLiteral("groupTiles"));
    _flow->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    _flow->setAlignment(Qt::AlignHCenter);
    // The own tile is added once; reordering only removes and re-adds participant tiles, so it
    // stays first.
    _flow->addWidget(_ownTile);
    setWidget(_content);
    refresh();
}

void GroupHuddlePreviewArea::refresh()
{
    const QVariantMap &snapshot = _model.snapshot();
    CallPersonCard::Content own;
    own.caption = CallControlLayout::text(snapshot, QStringLiteral("myUserName"));
    own.picturePath = CallControlLayout::text(snapshot, QStringLiteral("myAvatarFilePath"));
    own.cameraPort = _model.ownCameraPort();
    own.cameraFailure = _model.ownCameraFailure();
    _ownTile->setContent(own);

    QStringList order;
    QHash<QString, CallPersonCard::Content> contents;
    for (const QVariant &entry : snapshot.value(QStringLiteral("groupParticipants")).toList()) {
        const QVariantMap participant = entry.toMap();
        const QString id = CallControlLayout::text(participant, QStringLiteral("userId"));
        // A repeated user id keeps its first entry only.
        if (contents.contains(id))
            continue;
        CallPersonCard::Content content;
        content.caption = CallControlLayout::text(participant, QStringLiteral("name"));
        content.picturePath = CallControlLayout::text(participant, QStringLiteral("avatarFilePath"));
        content.speaking = participant.value(QStringLiteral("isSpeaking")).toBool();
        const bool cameraActive = participant.value(QStringLiteral("cameraActive")).toBool();
        const bool hasPort = !participant.value(QStringLiteral("cameraPort")).isNull();
        // A camera stream is attached only when the camera is active and a port is listed.
        if (cameraActive && hasPort)
            content.stream = _model.groupCameraSocket(id);
        order.append(id);
        contents.insert(id, content);
    }
    for (auto it = _tiles.begin(); it != _tiles.end();) {
        if (contents.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting a card also takes it out of the flow.
        delete it.value();
        it = _tiles.erase(it);
    }
    // With an unchanged order the flow is left as it is.
    if (order != _order) {
        // Tiles follow the snapshot's order: take them out and put them back in that order.
        for (const QString &id : std::as_const(_order)) {
            if (CallPersonCard *tile = _tiles.value(id))
                _flow->removeWidget(tile);
        }
        for (const QString &id : std::as_const(order)) {
            CallPersonCard *tile = _tiles.value(id);
            if (!tile) {
                tile = new CallPersonCard(_model.engine(), CallPersonCard::Style::groupTile, _content);
                _tiles.insert(id, tile);
            }
            _flow->addWidget(tile);
            // Tiles created after the area is shown stay hidden until shown.
            tile->show();
        }
        _order = order;
    }
    // Content is updated on every refresh, even when the order did not change.
    for (const QString &id : std::as_const(order))
        _tiles.value(id)->setContent(contents.value(id));
    resizeTiles();
}

QList<CallPersonCard *> GroupHuddlePreviewArea::tiles() const
{
    QList<CallPersonCard *> tiles {_ownTile};
    for (const QString &id : _order)
        tiles.append(_tiles.value(id));
    return tiles;
}

void GroupHuddlePreviewArea::resizeTiles()
{
    const int inner = viewport()->width() - 2 * kMargin;
    // The count includes the own tile: three participants give four tiles.
    _side = CallControlLayout::groupTileSide(inner, int(_order.size()) + 1);
    for (CallPersonCard *tile : tiles())
        tile->setSide(_side, false);
    // The flow lays out again with the new tile sizes.
    _flow->invalidate();
}

void GroupHuddlePreviewArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    resizeTiles();
}

} // namespace vesk
