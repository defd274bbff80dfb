#pragma once

#include "features/chat/domain/workspace_entity.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace vesk {

// One workspace of the rail: its emoji on a 48 px tile, a circle that turns into an accent-tinted
// rounded square with a bar at the rail's edge while active (animated over 200 ms), and the red unread
// badge ("99+" from 100 on).
class WorkspaceTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 200;

    explicit WorkspaceTile(QWidget *parent = nullptr);

    void setWorkspace(const WorkspaceEntity &workspace, int unread);
    const WorkspaceEntity &workspace() const { return _workspace; }
    int unread() const { return _unread; }
    // "", the count, or "99+".
    static QString badgeText(int unread);

    QSize sizeHint() const override { return {72, 52}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WorkspaceEntity _workspace;
    int _unread = 0;
    // 0 inactive look, 1 active look.
    qreal _activeness = 0;
    QVariantAnimation *_animation;
};

} // namespace vesk
