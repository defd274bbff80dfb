#pragma once

#include "channel_top_bar_model.h"

#include <QPointer>
#include <QWidget>

namespace vesk {

class MediaImageCache;

// The top bar's title: the conversation's icon (a direct message's avatar with its online dot), its
// name and the status line with its dot. Pressing it (on pointer down, or Enter/Space) asks for the
// conversation's details or the contact's menu.
class ChannelTitleBlock : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelTitleBlock(MediaImageCache *cache, QWidget *parent = nullptr);

    void setModel(const ChannelTopBarModel &model);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pressed(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<MediaImageCache> _cache;
    ChannelTopBarModel _model;
};

} // namespace vesk
