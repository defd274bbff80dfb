/*
 * Builds the settings page of the channel details: an info panel with the name and topic fields
 * and a save button, a block with the two administrator rules, and an action zone with the leave
 * and delete buttons, all inside a FittingScrollArea. The page changes no chat state itself. It
 * only turns the user's clicks into its signals, and the owner acts on them. The fields and
 * switches get their values once, in the constructor. After that, follow() only changes which
 * parts show and the kind word in the texts, so the user's edits survive every later call.
 */
#include "features/chat/presentation/widgets/dialogs/channel_settings_page.h"

#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/fitting_scroll_area.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_switch.h"
#include "tulvane/tulvane_text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

// All child widgets are made in the initializer list, so every member pointer is valid before the
// layouts below use it. The leave and delete buttons start with empty text because follow() at the
// end of the constructor fills it.
ChannelSettingsPage::ChannelSettingsPage(const QString &name, const QString &topic,
                                         const GroupPrivacySettings &privacy, const QString &kindWord,
                                         QWidget *parent)
    : QWidget(parent)
    , _info(panel(QStringLiteral("infoPanel"), tc::border))
    , _infoTitle(dialogs::plainLabel(QString(), 15, QFont::Bold))
    , _name(new tulvane::TulvaneTextField(QStringLiteral("Nome do ") + kindWord))
    , _topic(new tulvane::TulvaneTextField(QStringLiteral("Tópico / Descrição")))
    , _save(dialogs::roleButton(QStringLiteral("Salvar Informações"), tulvane::TulvaneRole::ElevatedButton))
    , _rules(new QWidget)
    , _invite(new tulvane::TulvaneSwitch)
    , _message(new tulvane::TulvaneSwitch)
    , _leave(dialogs::roleButton(QString(), tulvane::TulvaneRole::OutlinedButton))
    , _delete(dialogs::dangerButton(QString()))
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(16);

    auto *info = new QVBoxLayout(_info);
    info->setContentsMargins(16, 14, 16, 14);
    info->setSpacing(12);
    info->addWidget(_infoTitle);
    _name->setObjectName(QStringLiteral("nameField"));
    _name->setText(name);
    info->addWidget(_name);
    _topic->setObjectName(QStringLiteral("topicField"));
    _topic->setText(topic);
    info->addWidget(_topic);
    _save->setObjectName(QStringLiteral("saveButton"));
    info->addWidget(_save, 0, Qt::AlignRight);
    layout->addWidget(_info);

    auto *rules = new QVBoxLayout(_rules);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setSpacing(10);
    rules->addWidget(dialogs::plainLabel(QStringLiteral("Regras e Permissões"), 15, QFont::Bold));
    _invite->setObjectName(QStringLiteral("inviteSwitch"));
    _invite->setChecked(privacy.onlyAdminsCanInvite);
    rules->addWidget(
        ruleRow(QStringLiteral("Apenas Administradores podem convidar membros"),
                QStringLiteral("Se ativado, apenas admins poderão adicionar novos participantes."), _invite));
    _message->setObjectName(QStringLiteral("messageSwitch"));
    _message->setChecked(privacy.onlyAdminsCanMessage);
    rules->addWidget(ruleRow(QStringLiteral("Apenas Administradores podem enviar mensagens"),
                             QStringLiteral("Transforma o grupo/canal em um mural de avisos e comunicados."),
                             _message));
    layout->addWidget(_rules);

    QFrame *zone = panel(QStringLiteral("actionZone"), tc::badgeRed);
    auto *zoneLayout = new QVBoxLayout(zone);
    zoneLayout->setContentsMargins(16, 14, 16, 14);
    zoneLayout->setSpacing(12);
    zoneLayout->addWidget(
        dialogs::plainLabel(QStringLiteral("Zona de Ação"), 15, QFont::Bold, tc::failureText));
    auto *zoneButtons = new QHBoxLayout;
    _leave->setObjectName(QStringLiteral("leaveButton"));
    zoneButtons->addWidget(_leave);
    _delete->setObjectName(QStringLiteral("deleteButton"));
    zoneButtons->addWidget(_delete);
    zoneButtons->addStretch();
    zoneLayout->addLayout(zoneButtons);
    layout->addWidget(zone);
    layout->addStretch();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FittingScrollArea(body));

    // Tab goes to the inner line edits, not to the text-field wrappers, so focus lands where the
    // user can type.
    setTabOrder(_name->lineEdit(), _topic->lineEdit());
    setTabOrder(_topic->lineEdit(), _save);
    setTabOrder(_save, _invite);
    setTabOrder(_invite, _message);
    setTabOrder(_message, _leave);
    setTabOrder(_leave, _delete);

    // The rule signals are forwarded straight from the switches' clicked signals; the page stores
    // no separate copy of the rules.
    connect(_save, &QPushButton::clicked, this, &ChannelSettingsPage::save);
    connect(_invite, &tulvane::TulvaneSwitch::clicked, this,
            &ChannelSettingsPage::onlyAdminsCanInviteToggled);
    connect(_message, &tulvane::TulvaneSwitch::clicked, this,
            &ChannelSettingsPage::onlyAdminsCanMessageToggled);
    connect(_leave, &QPushButton::clicked, this, &ChannelSettingsPage::leaveRequested);
    connect(_delete, &QPushButton::clicked, this, &ChannelSettingsPage::deleteRequested);
    // Until the owner passes the real role, the page treats the user as neither admin nor allowed
    // to delete. The info panel, the rules and the delete button stay hidden, and only the leave
    // button shows.
    follow(false, false, kindWord);
}

// For example, kindWord "Grupo" gives the texts "Informações do Grupo", "Sair do Grupo" and
// "Excluir Grupo". The text fields are left untouched.
void ChannelSettingsPage::follow(bool isAdmin, bool mayDelete, const QString &kindWord)
{
    _info->setVisible(isAdmin);
    _rules->setVisible(isAdmin);
    _infoTitle->setText(QStringLiteral("Informações do ") + kindWord);
    _leave->setText(QStringLiteral("Sair do ") + kindWord);
    _delete->setText(QStringLiteral("Excluir ") + kindWord);
    _delete->setVisible(mayDelete);
}

// The selector names the frame by its object name. QLabel is itself a QFrame, so a bare QFrame
// rule would also put the border on every label inside the panel.
QFrame *ChannelSettingsPage::panel(const QString &objectName, const QColor &border)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(objectName, dialogs::cssColour(tc::page), dialogs::cssColour(border)));
    return frame;
}

// The text column gets stretch 1 so the switch stays at the right edge. The switch takes the title
// as its accessible name, since it has no text of its own.
QWidget *ChannelSettingsPage::ruleRow(const QString &title, const QString &line,
                                      tulvane::TulvaneSwitch *toggle)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(dialogs::plainLabel(title, 14, QFont::Bold));
    QLabel *explanation = dialogs::plainLabel(line, 12, QFont::Normal, tc::mutedText);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    layout->addLayout(texts, 1);
    toggle->setAccessibleName(title);
    layout->addWidget(toggle);
    return row;
}

// A name that is empty or only spaces is dropped without any signal. The topic may be empty and is
// still sent. For example, "  Geral " is sent as "Geral".
void ChannelSettingsPage::save()
{
    const QString name = _name->text().trimmed();
    if (name.isEmpty())
        return;
    Q_EMIT saveRequested(name, _topic->text().trimmed());
}

} // namespace vesk
