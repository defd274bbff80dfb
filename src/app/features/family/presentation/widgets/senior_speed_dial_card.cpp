/*
 * Builds a fixed card for one family member and keeps a copy of that member. The card holds an
 * avatar badge, the name, a status line and three icon buttons. The buttons' clicks are passed on
 * as the card's chat, voice-call and video-call signals. Nothing on the card changes after
 * construction; the stored member is kept only to be handed back through member().
 */
#include "senior_speed_dial_card.h"

#include "eliding_label.h"
#include "family_icons.h"
#include "family_style.h"
#include "member_avatar_badge.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elevation.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

SeniorSpeedDialCard::SeniorSpeedDialCard(const ZorpFamilyMemberEntity &member, QWidget *parent)
    : QFrame(parent)
    , _member(member)
{
    setObjectName(QStringLiteral("seniorSpeedDialCard"));
    setStyleSheet(QStringLiteral("QFrame#seniorSpeedDialCard { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 22px; }")
                      .arg(family::css(colors::panel), family::css(colors::border)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    // The badge is drawn 68 px across with a 34 px emoji, on the page colour.
    MemberAvatarBadge::Look look;
    look.side = 68;
    look.emojiPx = 34;
    look.fill = colors::page;
    row->addWidget(new MemberAvatarBadge(member.avatar, look, this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = new ElidingLabel(tulvane::isolatedName(member.name), this);
    name->setObjectName(QStringLiteral("speedDialName"));
    name->setFont(tulvane::TulvaneFonts::font(20, QFont::Bold));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    name->setPalette(palette);
    texts->addWidget(name);
    // The status line comes from statusLine, so what the card shows and what callers can ask for
    // always agree.
    QLabel *status = family::label(statusLine(member), 15, QFont::Medium, colors::mutedText);
    status->setObjectName(QStringLiteral("speedDialStatus"));
    texts->addWidget(status);
    // The buttons under the name: beside it, three large buttons leave a small window no room.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    // Each of the three calls creates a tool button as a direct child of the card. They are made
    // in the order chat, voice, video, and the connections below rely on that order.
    actions->addWidget(actionButton(FamilyIcons::chat(colors::white), colors::chatBlue,
                                    QStringLiteral("speedDialChat"),
                                    QStringLiteral("Conversar com ") + tulvane::isolatedName(member.name)));
    actions->addWidget(actionButton(FamilyIcons::phone(colors::white), colors::emerald,
                                    QStringLiteral("speedDialVoice"),
                                    QStringLiteral("Ligar para ") + tulvane::isolatedName(member.name)));
    actions->addWidget(
        actionButton(FamilyIcons::video(colors::white), colors::videoViolet, QStringLiteral("speedDialVideo"),
                     QStringLiteral("Chamada de vídeo com ") + tulvane::isolatedName(member.name)));
    actions->addStretch(1);
    texts->addSpacing(6);
    texts->addLayout(actions);
    row->addLayout(texts, 1);
    // The indices 0, 1 and 2 stand for chat, voice and video. This holds only while those are the
    // only tool buttons found before any others, since findChildren also searches inside the
    // avatar badge, which is created earlier.
    const auto buttons = findChildren<QToolButton *>();
    connect(buttons.at(0), &QToolButton::clicked, this, &SeniorSpeedDialCard::chatRequested);
    connect(buttons.at(1), &QToolButton::clicked, this, &SeniorSpeedDialCard::voiceCallRequested);
    connect(buttons.at(2), &QToolButton::clicked, this, &SeniorSpeedDialCard::videoCallRequested);
    tulvane::TulvaneElevation::apply(this, 3);
}

// Returns the member's phone when one is stored, and "Familiar" when it is not.
QString SeniorSpeedDialCard::statusLine(const ZorpFamilyMemberEntity &member)
{
    // The stored online flag is never set from a live source, so it is not shown.
    return member.phone.value_or(QStringLiteral("Familiar"));
}

// Builds an icon-only button of 52 by 52 px. The tooltip also serves as its accessible name,
// because the button has no text. Strong focus lets Tab and clicks both reach it, and the focus
// look matches the hover look.
QToolButton *SeniorSpeedDialCard::actionButton(const QIcon &icon, const QColor &colour, const QString &name,
                                               const QString &tooltip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setFixedSize(52, 52);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    // The fill and border use the one given colour at different strengths, and hover or focus
    // deepens both.
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1.5px solid %2;"
                                         " border-radius: 14px; }"
                                         "QToolButton:hover, QToolButton:focus { background-color: %3;"
                                         " border: 2px solid %4; }")
                              .arg(family::css(colour, 0.2), family::css(colour, 0.5),
                                   family::css(colour, 0.35), family::css(colour)));
    return button;
}

} // namespace vesk
