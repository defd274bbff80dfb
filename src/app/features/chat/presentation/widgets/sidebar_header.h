#pragma once

#include "features/chat/domain/workspace_entity.h"

#include <QAbstractButton>

namespace vesk {

// The sidebar's head: the selected workspace's emoji on an accent square, its name with a verified
// badge and its kind below; highlights on hover and opens the personal vault when pressed.
class SidebarHeader : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SidebarHeader(QWidget *parent = nullptr);

    void setWorkspace(const WorkspaceEntity &workspace);
    const WorkspaceEntity &workspace() const { return _workspace; }
    QString subtitle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    WorkspaceEntity _workspace;
    bool _hovered = false;
};

} // namespace vesk
