/*
 * Builds the card for one pending contact-permission request and turns its buttons into the card's
 * approveRequested and rejectRequested signals; the card decides nothing itself. The handshake
 * stage picks the accent colour, the stage icon, the stage text and which of three action layouts
 * is built. The request is copied into _request, so whoever handles a signal can read it back
 * through request(). Everything is laid out once in the constructor; nothing here rebuilds it when
 * the request changes.
 */
#include "approval_card.h"

#include "eliding_label.h"
#include "family_icons.h"
#include "family_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

ApprovalCard::ApprovalCard(const ZorpContactPermissionEntity &request, QWidget *parent)
    : QFrame(parent)
    , _request(request)
{
    using Stage = ZorpDoubleHandshakeStageEnum;
    // Only waitingRequesterParent counts as the first step: it gets amber, the hourglass and the
    // full-width buttons, while Stage::none and waitingTargetParent both get sky blue and the sync
    // icon.
    const bool firstStep = request.handshakeStage == Stage::waitingRequesterParent;
    const QColor stageColour = firstStep ? colors::amber : colors::skyBlue;
    setObjectName(QStringLiteral("approvalCard"));
    // The rule is tied to the object name because QLabel is itself a QFrame; a bare QFrame
    // selector would also draw this border around every label inside the card.
    setStyleSheet(QStringLiteral("QFrame#approvalCard { background-color: %1; border: 1.5px solid %2;"
                                 " border-radius: 16px; }")
                      .arg(family::css(colors::panel), family::css(stageColour)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *stageIcon = new QLabel;
    // The pixmap is rendered at the widget's devicePixelRatioF so it stays sharp on high-density
    // screens, but only once, at construction time.
    stageIcon->setPixmap((firstStep ? FamilyIcons::hourglass(stageColour) : FamilyIcons::sync(stageColour))
                             .pixmap(QSize(16, 16), devicePixelRatioF()));
    top->addWidget(stageIcon);
    QLabel *stage = family::label(stageText(request.handshakeStage), 12, QFont::Bold, stageColour);
    stage->setObjectName(QStringLiteral("approvalStage"));
    top->addWidget(stage);
    top->addStretch(1);
    // The "Dupla Aprovação" badge appears for both handshake stages and is left out for
    // Stage::none.
    if (request.handshakeStage != Stage::none) {
        QLabel *dual = family::label(QStringLiteral("\U0001F6E1\uFE0F Dupla Aprovação"), 12, QFont::DemiBold,
                                     colors::mutedText);
        dual->setObjectName(QStringLiteral("approvalDual"));
        top->addWidget(dual);
    }
    column->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto *personIcon = new QLabel;
    personIcon->setPixmap(
        FamilyIcons::personHistory(colors::nearWhite).pixmap(QSize(28, 28), devicePixelRatioF()));
    middle->addWidget(personIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An ElidingLabel is used so a long contact name is cut with an ellipsis instead of widening
    // the card. It is not built by family::label, so its font and white text colour are set by
    // hand on the lines that follow.
    auto *contact = new ElidingLabel(tulvane::isolatedName(request.contactName));
    contact->setObjectName(QStringLiteral("approvalContact"));
    contact->setFont(tulvane::TulvaneFonts::font(16, QFont::Bold));
    QPalette palette = contact->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    contact->setPalette(palette);
    texts->addWidget(contact);
    // The tag is optional; without it, the requester line follows the name directly.
    if (request.contactZorpTag) {
        QLabel *tag = family::label(*request.contactZorpTag, 13, QFont::Medium, colors::skyBlue);
        tag->setObjectName(QStringLiteral("approvalTag"));
        texts->addWidget(tag);
    }
    QLabel *by
        = family::label(QStringLiteral("Solicitado por: ") + tulvane::isolatedName(request.dependentName), 13,
                        QFont::Normal, colors::mutedText);
    by->setObjectName(QStringLiteral("approvalBy"));
    texts->addWidget(by);
    middle->addLayout(texts, 1);

    // In the first step the middle row stays text-only and the full-width Autorizar and Recusar
    // buttons go on their own row below it.
    if (firstStep) {
        column->addLayout(middle);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        QPushButton *approve
            = family::filledButton(QStringLiteral("Autorizar Amizade"), FamilyIcons::check(colors::page),
                                   colors::familyGreen, colors::page, 10, 42);
        approve->setObjectName(QStringLiteral("approvalApprove"));
        QPushButton *reject = family::outlinedButton(
            QStringLiteral("Recusar"), FamilyIcons::cancel(colors::recordingRed), colors::recordingRed, 10);
        reject->setObjectName(QStringLiteral("approvalReject"));
        actions->addWidget(approve, 1);
        actions->addWidget(reject);
        column->addLayout(actions);
        connect(approve, &QPushButton::clicked, this, &ApprovalCard::approveRequested);
        connect(reject, &QPushButton::clicked, this, &ApprovalCard::rejectRequested);
    } else if (request.handshakeStage == Stage::waitingTargetParent) {
        column->addLayout(middle);
        // Nothing leaves this device, so the other family's approval can never arrive: say so.
        const QString other = tulvane::isolatedName(request.contactZorpTag.value_or(request.contactName));
        QLabel *info = family::label(
            QStringLiteral("Você autorizou! A autorização ficou registrada neste aparelho. A aprovação dos "
                           "responsáveis de ")
                + other + QStringLiteral(" não chega nesta versão, então a amizade não é liberada."),
            13, QFont::Medium, colors::skyBlue, true);
        info->setObjectName(QStringLiteral("approvalInfo"));
        info->setContentsMargins(10, 8, 10, 8);
        info->setStyleSheet(
            QStringLiteral("QLabel#approvalInfo { background-color: %1; border-radius: 10px; }")
                .arg(family::css(colors::skyBlue, 0.12)));
        column->addWidget(info);
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        QPushButton *cancel
            = family::textButton(QStringLiteral("Cancelar Solicitação"),
                                 FamilyIcons::close(colors::recordingRed), colors::recordingRed);
        cancel->setObjectName(QStringLiteral("approvalCancel"));
        actions->addWidget(cancel);
        column->addLayout(actions);
        connect(cancel, &QPushButton::clicked, this, &ApprovalCard::rejectRequested);
    } else {
        QToolButton *approve = family::iconButton(FamilyIcons::checkCircle(colors::emerald),
                                                  QStringLiteral("Aprovar Contato"));
        approve->setObjectName(QStringLiteral("approvalApproveIcon"));
        QToolButton *reject
            = family::iconButton(FamilyIcons::cancel(colors::badgeRed), QStringLiteral("Recusar"));
        reject->setObjectName(QStringLiteral("approvalRejectIcon"));
        middle->addWidget(approve, 0, Qt::AlignVCenter);
        middle->addWidget(reject, 0, Qt::AlignVCenter);
        column->addLayout(middle);
        connect(approve, &QToolButton::clicked, this, &ApprovalCard::approveRequested);
        connect(reject, &QToolButton::clicked, this, &ApprovalCard::rejectRequested);
    }
}

// Maps a stage to the badge text; every value other than the two handshake stages falls to the
// default text.
QString ApprovalCard::stageText(ZorpDoubleHandshakeStageEnum stage)
{
    switch (stage) {
    case ZorpDoubleHandshakeStageEnum::waitingRequesterParent:
        return QStringLiteral("Etapa 1/2: Sua autorização necessária");
    case ZorpDoubleHandshakeStageEnum::waitingTargetParent:
        return QStringLiteral("Etapa 2/2: Autorização registrada neste aparelho");
    default:
        // A request without the two-family step is decided here alone.
        return QStringLiteral("Aguardando sua decisão");
    }
}

} // namespace vesk
