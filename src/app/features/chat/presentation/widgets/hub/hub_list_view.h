#pragma once

#include <QListView>
#include <QPoint>
#include <QTimer>

namespace vesk {

class HubListModel;
class MediaImageCache;

// The hub's list: a tap reports the row and the part under the pointer, a press held 500 ms without
// moving reports a long press instead; Up and Down move between rows that open something, Enter opens.
class HubListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;

    // People's rows show their photos from `photos`, repainted as they arrive.
    HubListView(HubListModel *model, MediaImageCache *photos, QWidget *parent = nullptr);

    QRect rowRect(int row) const;

Q_SIGNALS:
    void tapped(int row, int hit);
    void longPressed(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(int direction);

    HubListModel *_model;
    QTimer _longPress;
    int _pressedRow = -1;
    QPoint _pressedAt;
};

} // namespace vesk
