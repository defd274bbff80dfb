#pragma once

#include <QHash>
#include <QScrollArea>

namespace vesk {

class CallControlWindowModel;
class CallPersonCard;
namespace tulvane {
class TulvaneFlowLayout;
}

// The huddle's people as tiles: the own tile first, then every listed participant in the
// snapshot's order, wrapping in centred lines and scrolling when they exceed the panel.
class GroupHuddlePreviewArea : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kMargin = 16;

    explicit GroupHuddlePreviewArea(CallControlWindowModel &model, QWidget *parent = nullptr);

    void refresh();

    // The tiles in their order (the own tile first).
    QList<CallPersonCard *> tiles() const;
    double tileSide() const { return _side; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void resizeTiles();

    CallControlWindowModel &_model;
    QWidget *_content;
    tulvane::TulvaneFlowLayout *_flow;
    CallPersonCard *_ownTile;
    // Participant tiles by user id, kept across snapshots so their borders animate.
    QHash<QString, CallPersonCard *> _tiles;
    QStringList _order;
    double _side = 0;
};

} // namespace vesk
