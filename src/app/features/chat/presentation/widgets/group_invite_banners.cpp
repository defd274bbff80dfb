#include "group_invite_banners.h"

#include "enter_clicks.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

QString inviteField(const QJsonObject &invite, const char *key, const QString &fallback)
{
    const QJsonValue value = invite.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

} // namespace

GroupInviteBanners::GroupInviteBanners(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("groupInviteBanners"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    connect(&chat, &CubitBase::changed, this, &GroupInviteBanners::refresh);
    refresh();
}

void GroupInviteBanners::refresh()
{
    const QList<QJsonObject> &invites = _chat.state().pendingGroupInvites;
    if (invites == _shown)
        return;
    _shown = invites;
    // A banner may be the sender of the click that dropped its invite: it goes after the click.
    while (QLayoutItem *item = _column->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const QJsonObject &invite : invites)
        _column->addWidget(banner(invite));
    setVisible(!invites.isEmpty());
}

QWidget *GroupInviteBanners::banner(const QJsonObject &invite)
{
    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("groupInviteBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    QColor tint = colors::accent;
    tint.setAlphaF(0.1f);
    banner->setStyleSheet(
        QStringLiteral("#groupInviteBanner { background-color: %1; border-bottom: 1px solid %2; }")
            .arg(tint.name(QColor::HexArgb), colors::border.name()));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(QStringLiteral("📩"), banner);
    icon->setFont(TulvaneFonts::font(16));
    row->addWidget(icon);
    const QString inviter = inviteField(invite, "inviter_name", QStringLiteral("Alguém"));
    const QString group = inviteField(invite, "channel_name", QStringLiteral("Grupo"));
    // Names from outside are escaped before they take part in the bold text.
    auto *text
        = new QLabel(QStringLiteral("<b>%1</b> convidou você para o grupo <b style=\"color:%3\">%2</b>")
                         .arg(inviter.toHtmlEscaped(), group.toHtmlEscaped(), colors::accent.name()),
                     banner);
    text->setObjectName(QStringLiteral("inviteText"));
    text->setTextFormat(Qt::RichText);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    text->setFont(TulvaneFonts::font(13));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colors::nearWhite.name()));
    text->setAccessibleName(tulvane::isolatedName(inviter) + QStringLiteral(" convidou você para o grupo ")
                            + tulvane::isolatedName(group));
    // A narrow banner breaks the sentence over lines rather than cutting the group's name.
    text->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    text->setMinimumWidth(80);
    row->addWidget(text, 1);
    auto *refuse = new QPushButton(QStringLiteral("Recusar"), banner);
    refuse->setObjectName(QStringLiteral("refuseInvite"));
    tulvane::applyRole(refuse, tulvane::TulvaneRole::OutlinedButton);
    auto *accept = new QPushButton(QStringLiteral("Aceitar"), banner);
    accept->setObjectName(QStringLiteral("acceptInvite"));
    clickOnEnter(refuse);
    clickOnEnter(accept);
    row->addWidget(refuse);
    row->addWidget(accept);
    const QString channelId = inviteField(invite, "channel_id", QString());
    connect(refuse, &QPushButton::clicked, this,
            [this, channelId] { _chat.respondToGroupInvite(channelId, false); });
    connect(accept, &QPushButton::clicked, this,
            [this, channelId] { _chat.respondToGroupInvite(channelId, true); });
    return banner;
}

} // namespace vesk
