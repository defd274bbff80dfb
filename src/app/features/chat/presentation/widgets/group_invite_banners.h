#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vesk {

class ChatCubit;

// One banner per pending group invite, stacked: "📩", who invited you to which group, and "Recusar" /
// "Aceitar". A banner goes when the state holder drops its invite.
class GroupInviteBanners : public QWidget
{
    Q_OBJECT

public:
    explicit GroupInviteBanners(ChatCubit &chat, QWidget *parent = nullptr);

    int bannerCount() const { return int(_shown.size()); }
    void refresh();

private:
    QWidget *banner(const QJsonObject &invite);

    ChatCubit &_chat;
    QVBoxLayout *_column;
    QList<QJsonObject> _shown;
};

} // namespace vesk
