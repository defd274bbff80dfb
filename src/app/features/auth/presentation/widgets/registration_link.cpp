/*
 * Builds a centred flowing row of a muted question label and a link-styled button. Clicking the
 * button hands the default browser a registration address worked out once, when the widget is
 * built, from the chat server's address.
 */
#include "registration_link.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_role.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

namespace vesk {

RegistrationLink::RegistrationLink(const QUrl &chatServer, const QString &linkText, QWidget *parent)
    : QWidget(parent)
{
    // In a narrow window the link goes under the question.
    auto *layout = new tulvane::TulvaneFlowLayout(0, 2, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    auto *question = new QLabel(QStringLiteral("Ainda não tem conta? "), this);
    question->setObjectName(QStringLiteral("registrationQuestion"));
    question->setFont(tulvane::TulvaneFonts::font(14));
    QPalette palette = question->palette();
    palette.setColor(QPalette::WindowText, tulvane::colors::mutedText);
    question->setPalette(palette);
    layout->addWidget(question);

    _link = new QPushButton(linkText, this);
    _link->setObjectName(QStringLiteral("registrationLink"));
    _link->setFont(tulvane::TulvaneFonts::font(14, QFont::DemiBold));
    tulvane::applyRole(_link, tulvane::TulvaneRole::LinkButton);
    layout->addWidget(_link);

    // The lambda keeps its own copy of the address, so a later change to the server does not reach
    // this button.
    const QUrl target = registrationUrl(chatServer);
    // A failure to open the browser is not reported.
    connect(_link, &QPushButton::clicked, this, [target] { QDesktopServices::openUrl(target); });
}

QUrl RegistrationLink::registrationUrl(const QUrl &chatServer)
{
    // An address ending in "/app//?q=1#top" loses its query and fragment, then every trailing
    // slash, and becomes ".../app/#register": repeated slashes collapse into the single one that
    // "/#register" starts with.
    QString base = chatServer.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/#register"));
}

} // namespace vesk
