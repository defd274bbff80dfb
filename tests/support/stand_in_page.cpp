/*
 * Builds a static chat-like page for tests: a fixed-width sidebar of channel names beside a
 * message column that ends in a send button whose clicks the page counts; nothing in it is wired
 * to data.
 */
#include "support/stand_in_page.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::testing {

namespace {

// Makes one plain-text label in the theme font at px pixels, coloured by a style sheet; the parent
// takes ownership, so callers keep no pointer.
QLabel *line(const QString &text, int px, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(tulvane::TulvaneFonts::font(px));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

StandInPage::StandInPage(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background: %1;").arg(tulvane::colors::page.name()));
    auto *sidebar = new QWidget(this);
    // Fixed at 260 px, so the message column, added with stretch 1, takes all the remaining width.
    sidebar->setFixedWidth(260);
    sidebar->setStyleSheet(QStringLiteral("background: %1;").arg(tulvane::colors::panel.name()));
    auto *channels = new QVBoxLayout(sidebar);
    channels->addWidget(line(QStringLiteral("Acme"), 16, tulvane::colors::white, sidebar));
    for (const QString &name : {QStringLiteral("# geral"), QStringLiteral("# engenharia"),
                                QStringLiteral("# produto"), QStringLiteral("🔊 Sala de Voz da Equipe")})
        channels->addWidget(line(name, 14, tulvane::colors::mutedText, sidebar));
    // The stretch keeps the channel names packed at the top of the sidebar.
    channels->addStretch(1);

    // Made without a parent; addLayout below adopts it into the page's layout.
    auto *messages = new QVBoxLayout;
    messages->setContentsMargins(24, 24, 24, 24);
    messages->setSpacing(14);
    messages->addWidget(line(QStringLiteral("# geral"), 18, tulvane::colors::white, this));
    const QStringList texts {QStringLiteral("Bia: Bom dia, pessoal! A build de hoje passou."),
                             QStringLiteral("Ana: Ótimo. Alguém revisa o PR do login?"),
                             QStringLiteral("Caio: Eu pego depois do almoço."),
                             QStringLiteral("Bia: Lembrem da retro às 16h."),
                             QStringLiteral("Ana: Combinado, levo os números da sprint.")};
    for (const QString &text : texts)
        messages->addWidget(line(text, 14, tulvane::colors::nearWhite, this));
    messages->addStretch(1);
    _button = new QPushButton(QStringLiteral("Enviar"), this);
    // The object name lets tests find this button with findChild.
    _button->setObjectName(QStringLiteral("standInSend"));
    _button->setFixedSize(120, 40);
    // The page is the connection's context, so the counting lambda is dropped when the page is
    // destroyed.
    QObject::connect(_button, &QPushButton::clicked, this, [this] { ++_clicks; });
    messages->addWidget(_button, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    layout->addLayout(messages, 1);
}

} // namespace vesk::testing
