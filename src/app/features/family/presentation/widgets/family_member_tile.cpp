#include "family_member_tile.h"

#include "core/platform/platform_haptics_service.h"
#include "eliding_label.h"
#include "family_icons.h"
#include "family_style.h"
#include "member_avatar_badge.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

FamilyMemberTile::FamilyMemberTile(const ZorpFamilyMemberEntity &member, QWidget *parent)
    : QFrame(parent)
    , _member(member)
{
    setObjectName(QStringLiteral("familyMemberTile"));
    setStyleSheet(QStringLiteral("QFrame#familyMemberTile { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 16px; }")
                      .arg(family::css(colors::panel), family::css(colors::border)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(8);
    MemberAvatarBadge::Look look;
    look.side = 44;
    look.emojiPx = 22;
    look.fill = colors::page;
    QColor faintRing = colors::white;
    faintRing.setAlphaF(0.18f);
    // No presence is known for family members, so the ring never claims one.
    look.ring = faintRing;
    look.ringWidth = 1.5;
    auto *avatar = new MemberAvatarBadge(member.avatar, look);
    avatar->setObjectName(QStringLiteral("memberAvatar"));
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidingLabel(member.name);
    name->setObjectName(QStringLiteral("memberName"));
    name->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    name->setPalette(palette);
    texts->addWidget(name);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const bool manages
        = member.role == ZorpAccountRoleEnum::owner || member.role == ZorpAccountRoleEnum::manager;
    // Wrapped in a small window rather than widening the tile past it.
    QLabel *role = family::label(roleLabel(member.role), 13, QFont::DemiBold,
                                 manages ? colors::skyBlue : colors::amber, true);
    role->setObjectName(QStringLiteral("memberRole"));
    line->addWidget(role);
    auto *tag = new ElidingLabel(member.effectiveZorpTag());
    tag->setObjectName(QStringLiteral("memberTag"));
    tag->setFont(tulvane::TulvaneFonts::font(12, QFont::Medium));
    QPalette tagPalette = tag->palette();
    tagPalette.setColor(QPalette::WindowText, colors::skyBlue);
    tag->setPalette(tagPalette);
    line->addWidget(tag, 1);
    texts->addLayout(line);
    row->addLayout(texts, 1);

    if (member.batteryLevel) {
        const bool low = *member.batteryLevel < 20;
        auto *battery = new QWidget;
        battery->setObjectName(low ? QStringLiteral("batteryLow") : QStringLiteral("batteryNormal"));
        auto *batteryRow = new QHBoxLayout(battery);
        batteryRow->setContentsMargins(0, 0, 0, 0);
        batteryRow->setSpacing(2);
        auto *icon = new QLabel;
        icon->setPixmap(FamilyIcons::battery(low ? colors::badgeRed : colors::mutedText, low)
                            .pixmap(QSize(18, 18), devicePixelRatioF()));
        batteryRow->addWidget(icon);
        QLabel *level = family::label(QString::number(*member.batteryLevel) + QLatin1Char('%'), 13,
                                      QFont::DemiBold, low ? colors::recordingRed : colors::mutedText);
        level->setObjectName(QStringLiteral("batteryLevel"));
        batteryRow->addWidget(level);
        row->addWidget(battery);
    }
    if (!manages) {
        _privacy = family::iconButton(FamilyIcons::shield(colors::skyBlue),
                                      QStringLiteral("Privacidade & Proteção"));
        _privacy->setObjectName(QStringLiteral("memberPrivacy"));
        row->addWidget(_privacy);
        connect(_privacy, &QToolButton::clicked, this, [this] {
            PlatformHapticsService::instance().selectionClick();
            Q_EMIT privacyRequested();
        });
    }
    _remove = family::iconButton(FamilyIcons::removeCircle(colors::badgeRed),
                                 QStringLiteral("Remover da família"));
    _remove->setObjectName(QStringLiteral("memberRemove"));
    row->addWidget(_remove);
    connect(_remove, &QToolButton::clicked, this, [this] {
        PlatformHapticsService::instance().selectionClick();
        Q_EMIT removeRequested();
    });
}

QString FamilyMemberTile::roleLabel(ZorpAccountRoleEnum role)
{
    switch (role) {
    case ZorpAccountRoleEnum::owner:
        return QStringLiteral("Titular & Gestor");
    case ZorpAccountRoleEnum::manager:
        return QStringLiteral("Gestor Extra");
    case ZorpAccountRoleEnum::dependentChild:
        return QStringLiteral("Criança (Dependente)");
    case ZorpAccountRoleEnum::dependentTeen:
        return QStringLiteral("Adolescente (Supervisionado)");
    case ZorpAccountRoleEnum::dependentSenior:
        break;
    }
    return QStringLiteral("Idoso (Modo Acessível)");
}

} // namespace vesk
