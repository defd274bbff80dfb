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
    // While set, the block asks for the width of its name and of its status line (up to a bound, a
    // longer one elides at its end) before the buttons beside it get theirs; cleared when even that
    // does not fit.
    void setNameFirst(bool first);
    // The name as drawn in the block's width: elided when it does not fit.
    QString shownName() const;
    // The status line as drawn beside its dot: elided when it does not fit.
    QString shownStatus() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pressed(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal nameRoom() const;
    qreal statusLeft() const;
    // The status line's width with its dot; 0 without a status line.
    int statusWidth() const;

    QPointer<MediaImageCache> _cache;
    ChannelTopBarModel _model;
    bool _nameFirst = true;
};

} // namespace vesk
