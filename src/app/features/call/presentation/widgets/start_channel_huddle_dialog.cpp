/*
 * Builds a panel that lists a channel's other members, lets the user tick the online ones and
 * reports the ticked e-mails. refresh recomputes the rows from the chat state on every change of
 * the chat cubit and rebuilds the list only when the rows differ. rebuildRows recreates the items
 * and then calls updateButtons, the one place that syncs button texts, enabled states and check
 * marks from _selection. Row clicks, Space in the list and the toggle-all button each edit
 * _selection and then call updateButtons. The coroutine helpers show the panel in a modal layer,
 * wait for the layer to finish and yield a choice only when chosen fired.
 */
#include "start_channel_huddle_dialog.h"

#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/settings/layer_outcome.h"
#include "huddle_candidates.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Item data role that carries each row's e-mail; toggle and updateButtons read it back to map
// items onto the selection.
constexpr int kHuddleEmailRole = Qt::UserRole + 1;
constexpr int kBadge = 28;

QIcon avatarBadge(const QString &emoji, bool online)
{
    QIcon icon;
    // One pixmap is drawn per ratio, 1x and 2x, so the icon also holds a sharp version for
    // high-density screens.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(kBadge, kBadge) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity covers both the disc and the emoji, so an offline member's whole badge is
        // dimmed.
        painter.setOpacity(online ? 1.0 : 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::border);
        painter.drawEllipse(QRectF(0, 0, kBadge, kBadge));
        painter.setFont(TulvaneFonts::font(15));
        painter.setPen(colors::nearWhite);
        painter.drawText(QRectF(0, 0, kBadge, kBadge), Qt::AlignCenter, emoji);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPushButton *textButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFont(TulvaneFonts::font(13, QFont::DemiBold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent;"
                       " border-radius: 8px; padding: 6px 10px; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:focus { border-color: %1; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(colors::accent.name(), colors::border.name(), colors::greyIcon.name()));
    clickOnEnter(button);
    return button;
}

QString callText(qsizetype count)
{
    // For example, 0 gives "Selecione alguém" and 3 gives "Chamar 3".
    return count == 0 ? QStringLiteral("Selecione alguém") : QStringLiteral("Chamar %1").arg(count);
}

// Builds the dialog in its layer and hands the choice to `result` (none when closed without one).
tulvane::TulvaneModalLayer *openDialog(QWidget *context, ChatCubit &chat, const ChannelEntity &channel,
                                       const QString &myUserId,
                                       std::shared_ptr<std::optional<QStringList>> result)
{
    auto *dialog = new StartChannelHuddleDialog(chat, channel, myUserId);
    tulvane::TulvaneLayerOptions options;
    options.cornerRadius = 20;
    options.initialFocus = dialog->list();
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
    // Both connections use the layer as context, so they are dropped when the layer is destroyed.
    // The shared result outlives the layer, which lets the waiting coroutine read the choice
    // afterwards.
    QObject::connect(dialog, &StartChannelHuddleDialog::chosen, layer,
                     [layer, result](const QStringList &emails) {
                         *result = emails;
                         // The result is written before the dismiss, so the choice is already in
                         // place when the layer finishes. The code is 1 for a choice and 0 for a
                         // cancel.
                         layer->dismiss(1);
                     });
    QObject::connect(dialog, &StartChannelHuddleDialog::cancelled, layer, [layer] { layer->dismiss(0); });
    return layer;
}

QString ownUserId(const ChatCubit &chat)
{
    // Gives an empty string when the client knows no user id.
    return chat.serverClient().userId().value_or(QString());
}

} // namespace

StartChannelHuddleDialog::StartChannelHuddleDialog(ChatCubit &chat, ChannelEntity channel, QString myUserId,
                                                   QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _channel(std::move(channel))
    , _myUserId(std::move(myUserId))
    , _title(new tulvane::TulvaneElidedLabel(this))
    , _toggleAll(textButton(QStringLiteral("Chamar todos"), "huddleToggleAll", this))
    , _list(new QListWidget(this))
    , _empty(new QLabel(QStringLiteral("Não há outras pessoas neste canal ainda."), this))
    , _cancel(textButton(QStringLiteral("Cancelar"), "huddleCancel", this))
    , _call(new QPushButton(callText(0), this))
{
    setObjectName(QStringLiteral("startChannelHuddleDialog"));
    setFixedWidth(kContentWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);

    _title->setObjectName(QStringLiteral("huddleDialogTitle"));
    _title->setFont(TulvaneFonts::font(18, QFont::Bold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(colors::nearWhite.name()));
    _title->setFullText(QStringLiteral("🔊 Chamar #") + tulvane::isolatedName(_channel.name));
    column->addWidget(_title);

    auto *header = new QHBoxLayout;
    auto *question = new QLabel(QStringLiteral("Quem você quer chamar?"), this);
    question->setFont(TulvaneFonts::font(13));
    question->setStyleSheet(QStringLiteral("color: %1;").arg(colors::mutedText.name()));
    header->addWidget(question, 1);
    header->addWidget(_toggleAll);
    column->addLayout(header);

    _list->setObjectName(QStringLiteral("huddleCandidateList"));
    _list->setMaximumHeight(kListMaxHeight);
    _list->setIconSize(QSize(kBadge, kBadge));
    _list->setFont(TulvaneFonts::font(14));
    _list->setTextElideMode(Qt::ElideRight);
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No view selection: the ticks are check states driven only by _selection.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setStyleSheet(
        QStringLiteral(
            "QListWidget { background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
            " outline: none; }"
            "QListWidget::item { padding: 8px 6px; border-bottom: 1px solid %3; }"
            "QListWidget::item:hover { background-color: %4; }"
            "QListView::indicator { width: 14px; height: 14px; border: 2px solid %6; border-radius: 4px; }"
            "QListView::indicator:checked { background-color: %5; border-color: %5; }"
            "QListWidget:focus { border-color: %5; }")
            .arg(colors::page.name(), colors::nearWhite.name(), colors::border.name(), colors::panel.name(),
                 colors::accent.name(), colors::mutedText.name()));
    // Lets Space toggle the current row; see eventFilter.
    _list->installEventFilter(this);
    column->addWidget(_list);
    _empty->setObjectName(QStringLiteral("huddleNoCandidates"));
    _empty->setTextFormat(Qt::PlainText);
    _empty->setWordWrap(true);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setFont(TulvaneFonts::font(13));
    _empty->setStyleSheet(QStringLiteral("color: %1; padding: 24px 0;").arg(colors::mutedText.name()));
    column->addWidget(_empty);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(_cancel);
    _call->setObjectName(QStringLiteral("huddleCall"));
    _call->setCursor(Qt::PointingHandCursor);
    _call->setAutoDefault(false);
    _call->setFont(TulvaneFonts::font(13, QFont::DemiBold));
    _call->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 2px solid %1; border-radius: 12px;"
            " padding: 8px 16px; }"
            "QPushButton:hover { background-color: %3; border-color: %3; }"
            "QPushButton:focus { border-color: %4; }"
            "QPushButton:disabled { background-color: %5; border-color: %5; color: %6; }")
            .arg(colors::successSurface.name(), colors::white.name(),
                 colors::successSurface.lighter(130).name(), colors::nearWhite.name(), colors::border.name(),
                 colors::mutedText.name()));
    clickOnEnter(_call);
    actions->addWidget(_call);
    column->addLayout(actions);

    connect(_toggleAll, &QPushButton::clicked, this, &StartChannelHuddleDialog::toggleAll);
    connect(_list, &QListWidget::itemClicked, this, &StartChannelHuddleDialog::toggle);
    connect(_cancel, &QPushButton::clicked, this, &StartChannelHuddleDialog::cancelled);
    connect(_call, &QPushButton::clicked, this, &StartChannelHuddleDialog::confirm);
    // Every change of the chat state reruns refresh, so the rows follow presence while the panel
    // is open.
    connect(&chat, &CubitBase::changed, this, &StartChannelHuddleDialog::refresh);
    // First fill. _built is still false here, so the list is built even when there are no rows and
    // the empty label gets shown.
    refresh();
}

void StartChannelHuddleDialog::refresh()
{
    const ChatState &state = _chat.state();
    QList<Row> rows;
    for (const GroupMemberEntity &candidate : huddleCandidates(state, _channel, _myUserId)) {
        // A blank or whitespace-only avatar falls back to a generic person emoji.
        rows.append({candidate.email, candidate.userName,
                     candidate.avatar.trimmed().isEmpty() ? QStringLiteral("👤") : candidate.avatar,
                     isHuddleCandidateOnline(candidate, state.members)});
    }
    // An unchanged row list skips the rebuild, so unrelated chat updates don't reset the items.
    // Without _built, a first refresh with no rows would match the empty _rows and never set the
    // visibility of the list and the label.
    if (_built && rows == _rows)
        return;
    _built = true;
    _rows = rows;
    rebuildRows();
}

void StartChannelHuddleDialog::rebuildRows()
{
    // The current row is kept by index, not by member. If the rows changed order, the restored
    // index may point at someone else; if it is out of range, the first row becomes current.
    const int current = _list->currentRow();
    _list->clear();
    for (const Row &row : std::as_const(_rows)) {
        auto *item = new QListWidgetItem(
            avatarBadge(row.avatar, row.online),
            row.online ? row.userName : tulvane::isolatedName(row.userName) + QStringLiteral(" (offline)"));
        item->setData(kHuddleEmailRole, row.email);
        item->setToolTip(row.userName.toHtmlEscaped());
        // Offline rows are shown dimmed and cannot be ticked.
        item->setFlags(row.online ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        QColor ink = colors::nearWhite;
        if (!row.online)
            ink.setAlphaF(0.4f);
        item->setForeground(ink);
        // The selection survives rebuilds, so a member ticked while online stays ticked when the
        // row turns offline.
        item->setCheckState(_selection.contains(row.email) ? Qt::Checked : Qt::Unchecked);
        _list->addItem(item);
    }
    if (current >= 0 && current < _list->count())
        _list->setCurrentRow(current);
    else if (_list->count() > 0)
        _list->setCurrentRow(0);
    // As tall as its rows, scrolling beyond the cap.
    const int rowsHeight = _list->count() > 0 ? _list->sizeHintForRow(0) * _list->count() : 0;
    // For example, with 40 px rows and a 1 px frame, 5 rows give min(260, 202) = 202, while 10
    // rows give 402 and are capped at 260. This relies on every row being as tall as row 0
    // (uniform item sizes).
    _list->setFixedHeight(qMin(kListMaxHeight, rowsHeight + 2 * _list->frameWidth()));
    // With no rows, the empty label takes the list's place.
    const bool any = !_rows.isEmpty();
    _list->setVisible(any);
    _empty->setVisible(!any);
    updateButtons();
}

void StartChannelHuddleDialog::updateButtons()
{
    int online = 0;
    bool allSelected = true;
    for (const Row &row : std::as_const(_rows)) {
        if (!row.online)
            continue;
        ++online;
        allSelected = allSelected && _selection.contains(row.email);
    }
    _toggleAll->setText(online > 0 && allSelected ? QStringLiteral("Limpar seleção")
                                                  : QStringLiteral("Chamar todos"));
    _toggleAll->setEnabled(online > 0);
    // The count includes members who went offline after being ticked.
    _call->setText(callText(_selection.size()));
    _call->setEnabled(!_selection.isEmpty());
    // Check marks are synced here because toggle and toggleAll change _selection without
    // rebuilding the items.
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem *item = _list->item(i);
        item->setCheckState(_selection.contains(item->data(kHuddleEmailRole).toString()) ? Qt::Checked
                                                                                         : Qt::Unchecked);
    }
}

void StartChannelHuddleDialog::toggle(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const QString email = item->data(kHuddleEmailRole).toString();
    // removeOne returns false when the e-mail was absent, so it is appended instead; this keeps
    // the selection in the order of ticking.
    if (!_selection.removeOne(email))
        _selection.append(email);
    updateButtons();
}

void StartChannelHuddleDialog::toggleAll()
{
    // The mode comes from the button's label as set by updateButtons, so both places must use the
    // same text.
    const bool clearing = _toggleAll->text() == QStringLiteral("Limpar seleção");
    // Both modes start from an empty selection. Clearing drops offline ticks too, and selecting
    // all replaces the selection with the online rows in list order.
    _selection.clear();
    if (!clearing) {
        for (const Row &row : std::as_const(_rows)) {
            // The contains check keeps a duplicated e-mail among the rows from being added twice.
            if (row.online && !_selection.contains(row.email))
                _selection.append(row.email);
        }
    }
    updateButtons();
}

void StartChannelHuddleDialog::confirm()
{
    if (!_selection.isEmpty())
        Q_EMIT chosen(_selection);
}

bool StartChannelHuddleDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space is consumed so the list's own key handling does not also run; toggle ignores a
        // null current item and offline rows.
        if (key->key() == Qt::Key_Space) {
            toggle(_list->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StartChannelHuddleDialog::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter confirms only while the call button is enabled, that is with a non-empty
    // selection; otherwise the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _call->isEnabled()) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<QStringList>> showStartChannelHuddleDialog(QWidget *context, ChatCubit &chat,
                                                                     ChannelEntity channel, QString myUserId)
{
    // Without a context, nothing is opened and nothing is chosen.
    if (!context)
        co_return std::nullopt;
    auto result = std::make_shared<std::optional<QStringList>>();
    QPointer<tulvane::TulvaneModalLayer> layer = openDialog(context, chat, channel, myUserId, result);
    // The layer may already be gone or finished by now; in that case there is nothing to wait for.
    if (layer && !layer->isFinished())
        co_await LayerOutcome::wait(layer);
    // Still an empty optional unless chosen fired before the layer finished.
    co_return *result;
}

QCoro::Task<void> startChannelHuddleWithDialog(QWidget *context, ChatCubit &chat, ChannelEntity channel)
{
    // The cubit may be destroyed while the dialog is open; the guard turns null then, and no
    // huddle is started.
    const QPointer<ChatCubit> guard(&chat);
    const std::optional<QStringList> emails
        = co_await showStartChannelHuddleDialog(context, chat, channel, ownUserId(chat));
    if (guard && emails && !emails->isEmpty())
        chat.startChannelHuddle(channel, *emails);
}

} // namespace vesk
