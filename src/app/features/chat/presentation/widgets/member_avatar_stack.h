#pragma once

#include "paint_avatar.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

namespace vesk {

class MediaImageCache;

// The first members' avatars of a conversation, overlapping 13 px apart, "+N" for the rest and a
// people icon, in a pill that opens the conversation's details.
class MemberAvatarStack : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MemberAvatarStack(MediaImageCache *cache, QWidget *parent = nullptr);

    void setMembers(const QList<AvatarLook> &shown, int more);
    // "+N", or empty when every member is shown.
    QString moreText() const;
    int shownCount() const { return int(_shown.size()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<MediaImageCache> _cache;
    QList<AvatarLook> _shown;
    int _more = 0;
};

} // namespace vesk
