/*
 * Builds the invite sheet and keeps its candidate list in step with the chat holder. followState
 * rebuilds the model from the state's members on every change, skipping any e-mail in the
 * exclusion set given at construction, and switches between the list and the empty label. Picking
 * a candidate's "Convidar" or submitting a typed address both go through invite. invite asks the
 * chat holder to add that address to the fixed channel, shows a snackbar and dismisses the
 * enclosing layer. The exclusion set never changes after construction.
 */
#include "features/chat/presentation/widgets/dialogs/add_member_sheet.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/person_list_view.h"
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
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

constexpr int kSheetWidth = 440;
// Height cap passed to the candidate list view.
constexpr int kSheetListMaxHeight = 200;
// Holds the raw e-mail apart from the display text, which may be the person's name.
constexpr int kSheetEmailRole = Qt::UserRole + 10;

} // namespace

AddMemberSheet::AddMemberSheet(ChatCubit &chat, QString channelId, QSet<QString> excludedEmails, bool isGroup,
                               QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _channelId(std::move(channelId))
    , _excluded(std::move(excludedEmails))
    , _field(new tulvane::TulvaneTextField(QStringLiteral("E-mail")))
    , _model(new QStandardItemModel(this))
    , _candidates(new PersonListView(kSheetListMaxHeight))
    , _empty(dialogs::plainLabel(QStringLiteral("Nenhum outro contato disponível."), 13, QFont::Normal,
                                 tc::mutedText))
    , _send(dialogs::roleButton(QStringLiteral("Enviar Convite"), tulvane::TulvaneRole::ElevatedButton))
{
    setObjectName(QStringLiteral("addMemberSheet"));
    setFixedWidth(kSheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(dialogs::personAddIcon(tc::accent).pixmap(QSize(24, 24)));
    titleRow->addWidget(icon);
    // isGroup only picks between the two titles.
    QLabel *title = dialogs::plainLabel(isGroup ? QStringLiteral("Convidar Contato")
                                                : QStringLiteral("Adicionar Colaborador"),
                                        18, QFont::Bold);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    _field->setObjectName(QStringLiteral("inviteField"));
    _field->setHintText(QStringLiteral("Digite o email ou busque na lista..."));
    _field->lineEdit()->addAction(dialogs::glyphIcon(QStringLiteral("🔍"), tc::mutedText),
                                  QLineEdit::LeadingPosition);
    layout->addWidget(_field);

    layout->addWidget(
        dialogs::plainLabel(QStringLiteral("Seus Contatos:"), 13, QFont::DemiBold, tc::mutedText));
    _candidates->setObjectName(QStringLiteral("candidateList"));
    _candidates->setModel(_model);
    layout->addWidget(_candidates);
    _empty->setObjectName(QStringLiteral("emptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(48);
    layout->addWidget(_empty);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *close = dialogs::roleButton(QStringLiteral("Fechar"), tulvane::TulvaneRole::TextButton);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(close);
    _send->setObjectName(QStringLiteral("sendButton"));
    buttons->addWidget(_send);
    layout->addLayout(buttons);

    setTabOrder(_field->lineEdit(), _candidates);
    setTabOrder(_candidates, close);
    setTabOrder(close, _send);

    connect(close, &QPushButton::clicked, this, [this] {
        if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
            layer->dismiss();
    });
    connect(_send, &QPushButton::clicked, this, &AddMemberSheet::sendTyped);
    connect(_field->lineEdit(), &QLineEdit::returnPressed, this, &AddMemberSheet::sendTyped);
    // The e-mail comes from the custom role. The name comes from the display text, which is the
    // member's name or their e-mail when the name is empty.
    connect(_candidates, &PersonListView::chosen, this, [this](const QModelIndex &index) {
        invite(index.data(kSheetEmailRole).toString(), index.data(Qt::DisplayRole).toString());
    });
    connect(&_chat, &ChatCubit::changed, this, &AddMemberSheet::followState);
    followState();
}

void AddMemberSheet::followState()
{
    // clear() drops the current index, so the row number is kept and restored afterwards. It is
    // restored by position, not by person: if rows shift, another person ends up selected. For
    // example, with row 2 selected and the list shrinking to two rows, nothing is selected.
    const int current = _candidates->currentIndex().row();
    _model->clear();
    for (const WorkspaceMemberEntity &member : _chat.state().members) {
        // Matches by lower-cased e-mail, so the exclusion set must already be lower-case.
        if (_excluded.contains(member.email.toLower()))
            continue;
        auto *item = new QStandardItem(member.name.isEmpty() ? member.email : member.name);
        item->setData(member.avatar.isEmpty() ? QStringLiteral("👤") : member.avatar,
                      PersonRowDelegate::EmojiRole);
        item->setData(member.email, PersonRowDelegate::SubtitleRole);
        item->setData(member.email, kSheetEmailRole);
        item->setData(QStringLiteral("Convidar"), PersonRowDelegate::ActionRole);
        // Selectable and enabled but not editable.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
    if (current >= 0 && current < _model->rowCount())
        _candidates->setCurrentIndex(_model->index(current, 0));
    const bool any = _model->rowCount() > 0;
    _candidates->setVisible(any);
    _empty->setVisible(!any);
    // Lets the layout re-read the list's size after its row count changed.
    _candidates->updateGeometry();
}

void AddMemberSheet::invite(const QString &email, const QString &name)
{
    // The call's result is not awaited or checked; the snackbar and dismissal follow at once.
    _chat.addGroupMember(_channelId, email);
    tulvane::TulvaneOverlay::of(this).showSnackbar(tulvane::TulvaneNotice(
        QStringLiteral("Convite enviado para ") + tulvane::isolatedName(name) + QStringLiteral("!"),
        tulvane::TulvaneNotice::Kind::Info, 2000));
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

void AddMemberSheet::sendTyped()
{
    const QString text = _field->text().trimmed();
    if (text.isEmpty())
        return;
    // Typed text serves as both address and display name, so the snackbar shows the address.
    // Nothing beyond non-emptiness is checked here.
    invite(text, text);
}

} // namespace vesk
