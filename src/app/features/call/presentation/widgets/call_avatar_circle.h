#pragma once

#include <QPointer>
#include <QWidget>

namespace vesk {

class MediaImageCache;

// The 96 px circle of the call cards: an accent tint ringed in accent, the person's photo inside when
// there is one, else their avatar emoji.
class CallAvatarCircle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 96;

    explicit CallAvatarCircle(QWidget *parent = nullptr);

    // "👤" when `avatar` is blank; the photo at `photoUrl` over it once the cache has it.
    void setAvatar(const QString &avatar, const QString &photoUrl = QString());
    // Where photos come from, repainted as they arrive.
    void setPhotoCache(MediaImageCache *cache);
    QString avatar() const { return _avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _avatar;
    QString _photoUrl;
    QPointer<MediaImageCache> _cache;
};

} // namespace vesk
