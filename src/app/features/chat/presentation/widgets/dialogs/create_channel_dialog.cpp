/*
 * Builds the dialog that creates a channel, group or huddle. presentationFor picks the title, icon
 * and name hint from the type and the personal flag. The invitee list mirrors the workspace
 * members in the chat state and is rebuilt on every ChatCubit::changed. The chosen emails live
 * apart from the rows, in _chosen, so the checks survive each rebuild. Create checks the name,
 * hands everything to ChatCubit::createChannel, and then closes the enclosing layer.
 */
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/fitting_scroll_area.h"
#include "features/chat/presentation/widgets/dialogs/person_list_view.h"
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_switch.h"
#include "tulvane/tulvane_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

// The width is fixed, and the list scrolls beyond 140 px. Each row keeps its member's email under
// the extra role, which is the key used in _chosen.
constexpr int kCreateDialogWidth = 440;
constexpr int kMemberListMaxHeight = 140;
constexpr int kCreateEmailRole = Qt::UserRole + 10;

struct Presentation
{
    QString title;
    QString icon;
    QString hint;
};

// The huddle case is tested first, so personal only changes its title. voiceHuddle with personal
// gives "Novo(a) Bate-papo". Other personal types give "Novo Grupo", and everything else gives
// "Novo Canal".
Presentation presentationFor(ChannelType type, bool personal)
{
    if (type == ChannelType::voiceHuddle)
        return {QStringLiteral("Novo(a) ")
                    + (personal ? QStringLiteral("Bate-papo") : QStringLiteral("Huddle")),
                QStringLiteral("🔊"), QStringLiteral("Daily de Engenharia")};
    if (personal)
        return {QStringLiteral("Novo Grupo"), QStringLiteral("👥"), QStringLiteral("Família & Amigos")};
    return {QStringLiteral("Novo Canal"), QStringLiteral("📢"), QStringLiteral("mobile-engineering")};
}

QString privacyLineText(bool isPrivate)
{
    return isPrivate ? QStringLiteral("Apenas convidados podem participar")
                     : QStringLiteral("Qualquer pessoa da empresa pode entrar");
}

} // namespace

// The photo cache is given after construction, and focus opens on the name's line edit.
tulvane::TulvaneModalLayer *showCreateChannelDialog(QWidget *from, ChatCubit &chat, ChannelType type,
                                                    bool personal, MediaImageCache *photos)
{
    auto *dialog = new CreateChannelDialog(chat, type, personal);
    dialog->showPhotosFrom(photos);
    tulvane::TulvaneLayerOptions options;
    options.initialFocus = dialog->nameField()->lineEdit();
    return tulvane::TulvaneOverlay::of(from).showDialog(dialog, options);
}

// Privacy starts as the personal flag. A personal group is private with no switch, a huddle that
// is not personal stays public with no switch, and a workspace channel starts public but can be
// changed.
CreateChannelDialog::CreateChannelDialog(ChatCubit &chat, ChannelType type, bool personal, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _type(type)
    , _isPrivate(personal)
    , _name(new tulvane::TulvaneTextField(QStringLiteral("Nome:")))
    , _topic(new tulvane::TulvaneTextField(QStringLiteral("Tópico / Descrição (opcional):")))
    , _inviteeLabel(dialogs::plainLabel(personal ? QStringLiteral("Convidar Contatos Iniciais:")
                                                 : QStringLiteral("Adicionar Colaboradores Iniciais:"),
                                        13, QFont::DemiBold, tc::mutedText))
    , _model(new QStandardItemModel(this))
    , _invitees(new PersonListView(kMemberListMaxHeight))
    , _create(dialogs::roleButton(QStringLiteral("Criar"), tulvane::TulvaneRole::ElevatedButton))
{
    setObjectName(QStringLiteral("createChannelDialog"));
    setFixedWidth(kCreateDialogWidth);
    const Presentation look = presentationFor(type, personal);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 8);
    layout->setSpacing(14);
    QLabel *title = dialogs::plainLabel(look.icon + QLatin1Char(' ') + look.title, 20, QFont::Bold);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);

    _name->setObjectName(QStringLiteral("nameField"));
    _name->setHintText(look.hint);
    layout->addWidget(_name);
    _topic->setObjectName(QStringLiteral("topicField"));
    _topic->setHintText(QStringLiteral("Assuntos e objetivo deste grupo/canal"));
    layout->addWidget(_topic);

    QWidget *lastBeforeList = _topic->lineEdit();
    // Only a workspace text channel offers the privacy switch.
    if (!personal && type != ChannelType::voiceHuddle) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(dialogs::plainLabel(QStringLiteral("Canal Privado"), 14, QFont::DemiBold));
        _privacyLine = dialogs::plainLabel(privacyLineText(_isPrivate), 12, QFont::Normal, tc::mutedText);
        _privacyLine->setObjectName(QStringLiteral("privacyLine"));
        texts->addWidget(_privacyLine);
        row->addLayout(texts, 1);
        _privacy = new tulvane::TulvaneSwitch;
        _privacy->setObjectName(QStringLiteral("privacySwitch"));
        _privacy->setAccessibleName(QStringLiteral("Canal Privado"));
        _privacy->setChecked(_isPrivate);
        row->addWidget(_privacy);
        layout->addLayout(row);
        // The switch keeps _isPrivate and the explanation line in step, so create() reads the last
        // shown state.
        connect(_privacy, &tulvane::TulvaneSwitch::toggled, this, [this](bool on) {
            _isPrivate = on;
            _privacyLine->setText(privacyLineText(on));
        });
        lastBeforeList = _privacy;
    }

    _inviteeLabel->setObjectName(QStringLiteral("inviteeLabel"));
    layout->addWidget(_inviteeLabel);
    _invitees->setObjectName(QStringLiteral("inviteeList"));
    _invitees->setModel(_model);
    layout->addWidget(_invitees);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new FittingScrollArea(body), 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 8, 24, 20);
    buttons->addStretch();
    QPushButton *cancel = dialogs::roleButton(QStringLiteral("Cancelar"), tulvane::TulvaneRole::TextButton);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(cancel);
    _create->setObjectName(QStringLiteral("createButton"));
    buttons->addWidget(_create);
    outer->addLayout(buttons);

    setTabOrder(_name->lineEdit(), _topic->lineEdit());
    if (_privacy)
        setTabOrder(_topic->lineEdit(), _privacy);
    // lastBeforeList is the switch when it exists, otherwise the topic field, so the tab chain has
    // no gap in either layout.
    setTabOrder(lastBeforeList, _invitees);
    setTabOrder(_invitees, cancel);
    setTabOrder(cancel, _create);

    connect(cancel, &QPushButton::clicked, this, &CreateChannelDialog::dismiss);
    connect(_create, &QPushButton::clicked, this, &CreateChannelDialog::create);
    // Pressing Return in the name field creates the channel, through the same name check as the
    // button.
    connect(_name->lineEdit(), &QLineEdit::returnPressed, this, &CreateChannelDialog::create);
    connect(_invitees, &PersonListView::chosen, this, &CreateChannelDialog::toggle);
    // Connected first and then called once, so the list is filled at opening and after every state
    // change.
    connect(&_chat, &ChatCubit::changed, this, &CreateChannelDialog::followState);
    followState();
}

void CreateChannelDialog::showPhotosFrom(MediaImageCache *cache)
{
    _invitees->showPhotosFrom(cache);
}

// The model is cleared and refilled on each call. The highlighted row is restored by its position,
// not by its email. The check marks come from _chosen, not from the old rows.
void CreateChannelDialog::followState()
{
    const QList<WorkspaceMemberEntity> &members = _chat.state().members;
    const int current = _invitees->currentIndex().row();
    _model->clear();
    for (const WorkspaceMemberEntity &member : members) {
        // A member without a name is shown by email. One without an avatar gets 👤.
        auto *item = new QStandardItem(member.name.isEmpty() ? member.email : member.name);
        item->setData(member.avatar.isEmpty() ? QStringLiteral("👤") : member.avatar,
                      PersonRowDelegate::EmojiRole);
        item->setData(member.avatarUrl.value_or(QString()), PersonRowDelegate::PhotoRole);
        item->setData(member.email, kCreateEmailRole);
        item->setData(_chosen.contains(member.email) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        // The rows carry no user-checkable flag, so a check changes only through toggle() when the
        // list emits chosen.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
    if (current >= 0 && current < _model->rowCount())
        _invitees->setCurrentIndex(_model->index(current, 0));
    // With no members, both the label and the list are hidden. updateGeometry lets the scroll area
    // fit the new height.
    const bool any = !members.isEmpty();
    _inviteeLabel->setVisible(any);
    _invitees->setVisible(any);
    _invitees->updateGeometry();
}

// Flips the row's email in _chosen and then writes the matching check state back to the model.
// removeAll drops every copy of the email.
void CreateChannelDialog::toggle(const QModelIndex &index)
{
    const QString email = index.data(kCreateEmailRole).toString();
    if (_chosen.contains(email))
        _chosen.removeAll(email);
    else
        _chosen.append(email);
    _model->setData(index, _chosen.contains(email) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// A blank name does nothing and leaves the dialog open. A blank topic is sent as nullopt, not as
// an empty string. The invitees go in the order they were checked.
void CreateChannelDialog::create()
{
    const QString name = _name->text().trimmed();
    if (name.isEmpty())
        return;
    const QString topic = _topic->text().trimmed();
    std::optional<QString> givenTopic;
    if (!topic.isEmpty())
        givenTopic = topic;
    _chat.createChannel(name, _type, _chosen, _isPrivate, givenTopic);
    dismiss();
}

// When the widget sits in no modal layer, for example when built directly, nothing happens.
void CreateChannelDialog::dismiss()
{
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

} // namespace vesk
