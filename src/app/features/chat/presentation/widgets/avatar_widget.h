#pragma once

#include "paint_avatar.h"

#include <QPointer>
#include <QWidget>

namespace vesk {

class MediaImageCache;

// The round picture of a person: the photo from the chat server (through the client's image cache,
// with the session's token) or the person's emoji in its place. A fixed square of the given diameter.
class AvatarWidget : public QWidget
{
    Q_OBJECT

public:
    AvatarWidget(MediaImageCache *cache, AvatarLook look, qreal diameter, QWidget *parent = nullptr);

    const AvatarLook &look() const { return _look; }
    void setLook(const AvatarLook &look);
    qreal diameter() const { return _diameter; }
    // Whether the photo (not the emoji) is what shows now.
    bool showsPhoto() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onImageReady(const QString &url);

    QPointer<MediaImageCache> _cache;
    AvatarLook _look;
    qreal _diameter;
};

} // namespace vesk
