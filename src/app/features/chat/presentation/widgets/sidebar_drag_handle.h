#pragma once

#include <QWidget>

namespace vesk {

// The 6 px strip between the sidebar and the conversation, with a thin divider line: dragging it
// sideways reports each horizontal step.
class SidebarDragHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 6;

    explicit SidebarDragHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(qreal deltaX);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _dragging = false;
    qreal _lastX = 0;
};

} // namespace vesk
