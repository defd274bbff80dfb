/*
 * Keeps a single SOS card in step with SosCubit, rebuilding it from scratch on every changed
 * signal and once at construction. The widget hides itself unless the status is active or
 * acknowledged. An active alert offers both acknowledge and resolve. An acknowledged one offers
 * only resolve. Acknowledge passes the acting member id given at construction to the cubit;
 * resolve passes nothing.
 */
#include "family_sos_banner.h"

#include "family_icons.h"
#include "family_style.h"
#include "features/family/presentation/sos_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

FamilySosBanner::FamilySosBanner(SosCubit &sos, QString actingMemberId, QWidget *parent)
    : QWidget(parent)
    , _sos(sos)
    , _actingMemberId(std::move(actingMemberId))
{
    setObjectName(QStringLiteral("familySosBanner"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The connection is made before the first rebuild, so any later state change replaces the card
    // built here.
    connect(&_sos, &SosCubit::changed, this, &FamilySosBanner::rebuild);
    rebuild();
}

void FamilySosBanner::rebuild()
{
    // The old card is dropped first so the layout never holds two. Deletion goes through discard,
    // which defers it. This matters because rebuild can run inside a click on that card's own
    // button: acknowledge, then changed, then rebuild. Deleting the sender at once would destroy
    // it mid-signal.
    if (_card) {
        layout()->removeWidget(_card);
        family::discard(_card);
        _card = nullptr;
    }
    const SosState &state = _sos.state();
    const bool active = state.status == ZorpSosAlertStatusEnum::active;
    // Every other status hides the banner and leaves _card null, so the next rebuild has nothing
    // to remove.
    if (!active && state.status != ZorpSosAlertStatusEnum::acknowledged) {
        setVisible(false);
        return;
    }
    setVisible(true);
    QFrame *card = family::card("sosAlertCard", colors::sosDarkRed, colors::badgeRed, 18, 2);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(FamilyIcons::warning(colors::white).pixmap(QSize(26, 26), devicePixelRatioF()));
    titleRow->addWidget(icon);
    const auto &alert = state.activeAlert;
    // With no alert, or an alert with an empty name, the title falls back to a generic family
    // member label.
    const QString name = alert && !alert->memberName.isEmpty() ? tulvane::isolatedName(alert->memberName)
                                                               : QStringLiteral("Membro da Família");
    QLabel *title
        = family::label(QStringLiteral("ALERTA SOS: ") + name, 17, QFont::Bold, colors::white, true);
    title->setObjectName(QStringLiteral("sosAlertTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    QString place = QStringLiteral("desconhecido");
    QString battery = QStringLiteral("desconhecida");
    // Place and battery keep their "unknown" texts unless the alert carries a non-empty address or
    // a battery level. For example, a level of 7 shows as "7%".
    if (alert && alert->locationAddress && !alert->locationAddress->isEmpty())
        place = *alert->locationAddress;
    if (alert && alert->batteryLevel)
        battery = QString::number(*alert->batteryLevel) + QLatin1Char('%');
    QLabel *details = family::label(QStringLiteral("Local: ") + place + QLatin1Char('\n')
                                        + QStringLiteral("Bateria do celular: ") + battery,
                                    14, QFont::Medium, colors::failureText, true);
    details->setObjectName(QStringLiteral("sosAlertDetails"));
    column->addWidget(details);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (active) {
        QPushButton *ack
            = family::filledButton(QStringLiteral("Reconhecer Alerta"), FamilyIcons::check(colors::page),
                                   colors::familyGreen, colors::page, 10, 40);
        ack->setObjectName(QStringLiteral("sosAcknowledge"));
        connect(ack, &QPushButton::clicked, this, [this] { _sos.acknowledge(_actingMemberId); });
        actions->addWidget(ack);
    }
    QPushButton *end = family::textButton(QStringLiteral("Encerrar Ocorrência"), QIcon(), colors::white);
    end->setObjectName(QStringLiteral("sosResolve"));
    connect(end, &QPushButton::clicked, this, [this] { _sos.resolve(); });
    actions->addWidget(end);
    actions->addStretch(1);
    column->addLayout(actions);
    layout()->addWidget(card);
    // A child added to an already visible parent is not shown automatically in Qt, so the new card
    // needs an explicit show.
    card->show();
    _card = card;
}

} // namespace vesk
