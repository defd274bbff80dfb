/*
 * Builds the forward picker. The constructor fills a flat model once from the chat state: text
 * channels, then members with an e-mail, each group under an unselectable header. It then shows
 * either an empty note or a list sized to its rows. A click or activation calls choose, which
 * forwards through ChatCubit once, shows a snackbar for success or failure and closes the
 * enclosing modal layer. Channel rows carry a channel id and member rows an index into _members,
 * which is how choose tells them apart.
 */
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"

#include "core/services/media_image_cache.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/forward_target_delegate.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

constexpr int kForwardWidth = 340;
constexpr int kForwardMaxHeight = 440;
// These roles sit above the delegate's UserRole + 1 to + 3, so they never clash.
constexpr int kChannelRole = Qt::UserRole + 10;
constexpr int kMemberRole = Qt::UserRole + 11;

QStandardItem *sectionItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setData(true, ForwardTargetDelegate::SectionRole);
    // Arrows skip it.
    item->setFlags(Qt::NoItemFlags);
    return item;
}

QStandardItem *targetItem(const QString &emoji, const QString &name)
{
    auto *item = new QStandardItem(name);
    item->setData(emoji, ForwardTargetDelegate::EmojiRole);
    item->setToolTip(name);
    // Leaving out ItemIsEditable keeps a double-click from opening an editor on the name.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

tulvane::TulvaneModalLayer *ForwardMessageDialog::show(QWidget *from, ChatCubit &chat,
                                                       const MessageEntity &message, MediaImageCache *photos)
{
    auto *dialog = new ForwardMessageDialog(chat, message, photos);
    tulvane::TulvaneLayerOptions options;
    // list() is null when there are no targets.
    options.initialFocus = dialog->list();
    return tulvane::TulvaneOverlay::of(from).showDialog(dialog, options);
}

ForwardMessageDialog::ForwardMessageDialog(ChatCubit &chat, MessageEntity message, MediaImageCache *photos,
                                           QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _message(std::move(message))
    , _model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("forwardMessageDialog"));
    setFixedWidth(kForwardWidth);
    setMaximumHeight(kForwardMaxHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 0, 12, 0);
    titleRow->addWidget(dialogs::plainLabel(QStringLiteral("Encaminhar mensagem"), 17, QFont::Bold), 1);
    QToolButton *close = dialogs::closeButton();
    close->setObjectName(QStringLiteral("closeButton"));
    titleRow->addWidget(close);
    layout->addLayout(titleRow);
    layout->addWidget(dialogs::divider());

    // buildTargets must run before the row count is read, because that count chooses between the
    // empty note and the list.
    buildTargets();
    if (_model->rowCount() == 0) {
        QLabel *empty = dialogs::plainLabel(QStringLiteral("Nenhum grupo ou contato disponível."), 14,
                                            QFont::Normal, tc::mutedText);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(96);
        layout->addWidget(empty);
    } else {
        _list = new QListView;
        _list->setObjectName(QStringLiteral("targetList"));
        _list->setModel(_model);
        _list->setItemDelegate(new ForwardTargetDelegate(photos, _list));
        if (photos)
            connect(photos, &MediaImageCache::imageReady, _list->viewport(), qOverload<>(&QWidget::update));
        _list->setFrameShape(QFrame::NoFrame);
        _list->setMouseTracking(true);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        _list->setStyleSheet(
            QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
        // The list is as tall as its rows plus 4, capped at 440 − 80 = 360. For example, one
        // header and three targets give 32 + 3×44 = 164, so the height is 168.
        int contentHeight = 0;
        for (int row = 0; row < _model->rowCount(); ++row)
            contentHeight += _list->sizeHintForRow(row);
        _list->setFixedHeight(qMin(contentHeight + 4, kForwardMaxHeight - 80));
        layout->addWidget(_list);
        // The first target is current, so arrows and Enter work at once.
        for (int row = 0; row < _model->rowCount(); ++row) {
            // Header rows are not selectable, so the first real target becomes current.
            if (_model->item(row)->isSelectable()) {
                _list->setCurrentIndex(_model->index(row, 0));
                break;
            }
        }
        // One gesture can emit both signals, and the _chosen flag in choose turns the second into
        // a no-op.
        connect(_list, &QListView::clicked, this, &ForwardMessageDialog::choose);
        connect(_list, &QListView::activated, this, &ForwardMessageDialog::choose);
    }
    connect(close, &QToolButton::clicked, this, [this] {
        if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
            layer->dismiss();
    });
}

void ForwardMessageDialog::buildTargets()
{
    const ChatState &state = _chat.state();
    QList<QStandardItem *> channels;
    const QList<ChannelEntity> known = state.currentWorkspaceChannels();
    for (const ChannelEntity &channel : known) {
        // Only text channels are offered; groups of other types and voice rooms are left out.
        if (channel.type != ChannelType::text)
            continue;
        // The keycap sequence does not render in the emoji font: a plain "#" in its place.
        QStandardItem *item = targetItem(QStringLiteral("#"), channel.name);
        item->setData(channel.id, kChannelRole);
        channels << item;
    }
    // A member without an e-mail has no direct-message peer: the copy would go nowhere.
    QList<QStandardItem *> members;
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.email.trimmed().isEmpty())
            continue;
        // A member without a name is listed under their e-mail.
        QStandardItem *item = targetItem(member.avatar, member.name.isEmpty() ? member.email : member.name);
        // An empty address makes the delegate paint the emoji instead of a photo.
        item->setData(member.avatarUrl.value_or(QString()), ForwardTargetDelegate::PhotoRole);
        // The index is taken before the append, so it equals the member's position: the third kept
        // member gets 2.
        item->setData(int(_members.size()), kMemberRole);
        _members << member;
        members << item;
    }
    // A header is added only when its group has rows, so both groups empty leaves the model with
    // no rows at all.
    if (!channels.isEmpty()) {
        _model->appendRow(sectionItem(QStringLiteral("GRUPOS")));
        for (QStandardItem *item : std::as_const(channels))
            _model->appendRow(item);
    }
    if (!members.isEmpty()) {
        _model->appendRow(sectionItem(QStringLiteral("CONTATOS")));
        for (QStandardItem *item : std::as_const(members))
            _model->appendRow(item);
    }
}

void ForwardMessageDialog::choose(const QModelIndex &index)
{
    // Once a target is chosen, further clicks do nothing, and header rows are rejected.
    if (_chosen || !index.isValid() || !(index.flags() & Qt::ItemIsSelectable))
        return;
    _chosen = true;
    bool sent = false;
    const QVariant channelId = index.data(kChannelRole);
    // Only channel rows set kChannelRole, so a member row yields an invalid QVariant and takes the
    // member branch.
    if (channelId.isValid())
        sent = _chat.forwardMessage(_message, channelId.toString());
    else
        sent = _chat.forwardMessage(_message, std::nullopt, _members.value(index.data(kMemberRole).toInt()));
    tulvane::TulvaneOverlay &overlay = tulvane::TulvaneOverlay::of(this);
    if (sent)
        overlay.showSnackbar(tulvane::TulvaneNotice(QStringLiteral("↪️ Mensagem encaminhada"),
                                                    tulvane::TulvaneNotice::Kind::Info, 2000));
    else
        overlay.showSnackbar(tulvane::TulvaneNotice(QStringLiteral("Não foi possível encaminhar a mensagem."),
                                                    tulvane::TulvaneNotice::Kind::Failure));
    // The dialog closes after a failure as well as after a success.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

} // namespace vesk
