#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace vesk {

class ChatCubit;

// One banner per pending group invite, stacked in the invites' order: "📩", who invited you to which
// group, and "Recusar" / "Aceitar". The stack takes at most a third of the area it stands in and scrolls
// beyond that. A change of the invites adds or takes away only the banners it concerns; many invites
// arriving together are built a few at a time, so the window keeps answering meanwhile.
class GroupInviteBanners : public QScrollArea
{
    Q_OBJECT

public:
    explicit GroupInviteBanners(ChatCubit &chat, QWidget *parent = nullptr);

    // The banners built so far.
    int bannerCount() const { return int(_byChannel.size()); }
    // The banner of the invite to `channelId`, once built; none otherwise.
    QWidget *bannerFor(const QString &channelId) const { return _byChannel.value(channelId); }
    void refresh();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Brings the banners to the invites: takes away those answered, builds the new ones in place.
    void follow();
    QWidget *banner(const QJsonObject &invite);

    ChatCubit &_chat;
    QWidget *_content;
    QVBoxLayout *_column;
    QList<QJsonObject> _shown;
    QHash<QString, QWidget *> _byChannel;
    bool _followDue = false;
};

} // namespace vesk
