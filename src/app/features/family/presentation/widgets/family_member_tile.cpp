/*
 * Builds one family hub row from a copy of a member entity: an avatar badge, then a column with
 * the wrapping name over a flow line holding the role and tag, then an optional battery readout,
 * then the buttons. Owners and managers get only the remove button, while every other role also
 * gets a privacy button. The buttons play a haptic click and then emit a signal; the tile leaves
 * any action to whoever listens. roleLabel is static, so other screens can use the same role
 * texts.
 */
#include "family_member_tile.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "member_avatar_badge.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_plain_label.h"
#include "tulvane/tulvane_wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Each label is a TulvaneWrappingLabel styled with the given font and colour. All three text
// labels of the tile (name, role and tag) are built here, unlike the battery level, which uses
// family::label.
QLabel *wrappingLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    auto *label = new tulvane::TulvaneWrappingLabel(text);
    tulvane::styleLabel(label, tulvane::TulvaneFonts::font(pixelSize, weight), colour);
    return label;
}

} // namespace

FamilyMemberTile::FamilyMemberTile(const ZorpFamilyMemberEntity &member, QWidget *parent)
    : QFrame(parent)
    , _member(member)
{
    setObjectName(QStringLiteral("familyMemberTile"));
    // The selector is scoped to this object name because QLabel derives from QFrame. A bare QFrame
    // rule would give every label in the row the panel fill, the border and the rounded corners.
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
    // The ring is white at 18% opacity, so it stays a faint outline on the page fill.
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
    // The name, the role and the handle wrap in a narrow window rather than widening the tile past it or
    // being cut: the tile grows downwards.
    QLabel *name = wrappingLabel(tulvane::isolatedName(member.name), 15, QFont::Bold, colors::white);
    name->setObjectName(QStringLiteral("memberName"));
    texts->addWidget(name);
    auto *line = new tulvane::TulvaneFlowLayout(8, 2);
    // Owner and manager count as managing. This flag sets the role colour (sky blue rather than
    // amber) and decides whether the privacy button is built.
    const bool manages
        = member.role == ZorpAccountRoleEnum::owner || member.role == ZorpAccountRoleEnum::manager;
    QLabel *role = wrappingLabel(roleLabel(member.role), 13, QFont::DemiBold,
                                 manages ? colors::skyBlue : colors::amber);
    role->setObjectName(QStringLiteral("memberRole"));
    line->addWidget(role);
    QLabel *tag = wrappingLabel(member.effectiveZorpTag(), 12, QFont::Medium, colors::skyBlue);
    tag->setObjectName(QStringLiteral("memberTag"));
    line->addWidget(tag);
    texts->addLayout(line);
    row->addLayout(texts, 1);

    // The level is optional, and with no value the row has no battery widget at all. The threshold
    // is strict: 19 counts as low and turns the icon and text red, while 20 shows as normal. The
    // object name follows the same split.
    if (member.batteryLevel) {
        const bool low = *member.batteryLevel < 20;
        auto *battery = new QWidget;
        battery->setObjectName(low ? QStringLiteral("batteryLow") : QStringLiteral("batteryNormal"));
        auto *batteryRow = new QHBoxLayout(battery);
        batteryRow->setContentsMargins(0, 0, 0, 0);
        batteryRow->setSpacing(2);
        auto *icon = new QLabel;
        // The pixmap is rendered once, at 18×18 logical pixels and the tile's ratio at
        // construction time. Nothing in this file redraws it later.
        icon->setPixmap(FamilyIcons::battery(low ? colors::badgeRed : colors::mutedText, low)
                            .pixmap(QSize(18, 18), devicePixelRatioF()));
        batteryRow->addWidget(icon);
        QLabel *level = family::label(QString::number(*member.batteryLevel) + QLatin1Char('%'), 13,
                                      QFont::DemiBold, low ? colors::recordingRed : colors::mutedText);
        level->setObjectName(QStringLiteral("batteryLevel"));
        batteryRow->addWidget(level);
        row->addWidget(battery);
    }
    // For owners and managers _privacy stays nullptr, so privacyButton() returns null for them and
    // callers must check it.
    if (!manages) {
        _privacy = family::iconButton(FamilyIcons::shield(colors::skyBlue),
                                      QStringLiteral("Privacidade & Proteção"));
        _privacy->setObjectName(QStringLiteral("memberPrivacy"));
        row->addWidget(_privacy);
        // With this tile as the connection context, the lambda is disconnected when the tile is
        // destroyed, so the captured this cannot outlive it.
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

// Maps a role to its Portuguese display text.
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
        // dependentSenior falls through to the final return. That return also covers any value
        // outside the listed enumerators, so the function always yields a string.
        break;
    }
    return QStringLiteral("Idoso (Modo Acessível)");
}

} // namespace vesk
