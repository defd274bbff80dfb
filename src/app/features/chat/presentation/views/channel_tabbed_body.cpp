/*
 * Builds and drives the body of the open conversation: a tab row with a search toggle, a slot for
 * the search bar, a stack of three filtered message lists and, on the Chat tab only, a composer.
 * follow runs on every chat state change and decides what exists. It hides everything when no
 * channel is selected or the self vault is. Otherwise it places the search bar, restarts the lists
 * when the selection changes, restyles the tabs and places the composer. The search bar and
 * composer are made on demand and dropped with deleteLater, while the lists are built once and
 * restarted afterwards.
 */
#include "channel_tabbed_body.h"

#include "app_scope.h"
#include "core/services/audio_transcription_service.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/dropped_files.h"
#include "features/chat/presentation/widgets/conversation/channel_welcome_card.h"
#include "features/chat/presentation/widgets/conversation/chat_search_bar.h"
#include "features/chat/presentation/widgets/conversation/cross_fade_overlay.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_model.h"
#include "features/chat/presentation/widgets/timeline/voice_playback_controller.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// One tab's label, icon glyph and empty-list emoji. kTabs is indexed by the Tab enum, so its order
// must stay Chat, History, Attachments.
struct TabSpec
{
    const char *label;
    Glyph glyph;
    const char *emptyIcon;
};

const std::array<TabSpec, 3> kTabs {{
    {"Chat", Glyph::ChatBubbles, "💬"},
    {"Histórico", Glyph::History, "🕒"},
    {"Anexos", Glyph::Clip, "📎"},
}};

// Chat and History split the messages by the system type. Attachments shows any message with a
// non-empty attachment address, system or not.
bool isChatMessage(const MessageEntity &message)
{
    return message.type != MessageType::system;
}

bool isHistoryMessage(const MessageEntity &message)
{
    return message.type == MessageType::system;
}

bool hasAttachment(const MessageEntity &message)
{
    return message.attachmentUrl && !message.attachmentUrl->isEmpty();
}

QPushButton *makeTab(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    button->setIconSize(QSize(15, 15));
    // Lets the keyboard press a focused tab with Enter.
    clickOnEnter(button);
    return button;
}

void styleTab(QPushButton *button, Glyph glyph, bool selected)
{
    // A selected tab gets an accent ink with a translucent accent border and fill. Others are
    // muted on the panel colour with a transparent border and hover to the border colour.
    const QColor ink = selected ? colors::accent : colors::mutedText;
    button->setIcon(ScreenIcons::icon(glyph, ink));
    const QString border = selected ? screenStyle::rgba(colors::accent, 0.6) : QStringLiteral("transparent");
    const QString fill = selected ? screenStyle::rgba(colors::accent, 0.2) : colors::panel.name();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 10px; padding: 6px 12px; }"
                       "QPushButton:hover { background-color: %4; }"
                       "QPushButton:focus { border-color: %5; }")
            .arg(fill, ink.name(), border, selected ? fill : colors::border.name(),
                 colors::nearWhite.name()));
}

// Removed after the event that asked for it: the key or click may still be on its way to one of its
// children.
template<typename T> void dropLater(QPointer<T> &widget)
{
    if (!widget)
        return;
    // Hidden at once so it vanishes now, though deletion waits for the event loop. Nulling the
    // pointer lets the place methods build a fresh one.
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

} // namespace

ChannelTabbedBody::ChannelTabbedBody(AppScope &scope, TimelineServices services, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _services(std::move(services))
    , _tabRow(new QWidget(this))
    , _searchToggle(makeTab(QStringLiteral("Buscar"), _tabRow))
    , _column(new QVBoxLayout(this))
    , _searchSlot(new QWidget(this))
    , _contentHost(new QWidget(this))
{
    setObjectName(QStringLiteral("channelTabbedBody"));
    // Drops are taken on the whole body, so the tabs without a composer can still tell the user
    // where files go.
    setAcceptDrops(true);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _tabRow->setObjectName(QStringLiteral("bodyTabRow"));
    auto *row = new QHBoxLayout(_tabRow);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    auto *tabHost = new QWidget(_tabRow);
    auto *flow = new tulvane::TulvaneFlowLayout(6, 6, tabHost);
    for (int i = 0; i < 3; ++i) {
        _tabs[i] = makeTab(QString::fromUtf8(kTabs[i].label), tabHost);
        _tabs[i]->setObjectName(QStringLiteral("bodyTab%1").arg(i));
        connect(_tabs[i], &QPushButton::clicked, this, [this, i] { selectTab(i); });
        flow->addWidget(_tabs[i]);
    }
    QSizePolicy hfw(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the row grow taller when the flow layout wraps the tabs in a narrow
    // window.
    hfw.setHeightForWidth(true);
    tabHost->setSizePolicy(hfw);
    row->addWidget(tabHost, 1);
    _searchToggle->setObjectName(QStringLiteral("bodySearchToggle"));
    _searchToggle->setToolTip(QStringLiteral("Buscar mensagens (⌘F / Ctrl+F)").toHtmlEscaped());
    // Top alignment keeps the toggle on the first line when the tabs wrap.
    row->addWidget(_searchToggle, 0, Qt::AlignTop);
    // The toggle only asks the cubit. The bar itself appears when follow sees isSearchOpen.
    connect(_searchToggle, &QPushButton::clicked, this, [this] { _scope.chatCubit().toggleSearch(); });
    _column->addWidget(_tabRow);
    _searchSlot->setObjectName(QStringLiteral("bodySearchSlot"));
    (new QVBoxLayout(_searchSlot))->setContentsMargins(16, 0, 16, 8);
    _searchSlot->hide();
    _column->addWidget(_searchSlot);

    _contentHost->setObjectName(QStringLiteral("bodyContent"));
    (new QVBoxLayout(_contentHost))->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_contentHost, 1);

    // Each cubit change runs follow again. The direct call below sets up the current state without
    // waiting for a change.
    connect(&scope.chatCubit(), &CubitBase::changed, this, &ChannelTabbedBody::follow);
    follow();
}

ChannelTabbedBody::~ChannelTabbedBody() = default;

QString ChannelTabbedBody::chatEmptyText(const std::optional<ChannelEntity> &channel)
{
    const QString name
        = channel && !channel->name.isEmpty() ? tulvane::isolatedName(channel->name) : QString();
    // A direct message without a name reads "contato", and any other channel type without one
    // reads "grupo".
    if (channel && channel->type == ChannelType::directMessage)
        return QStringLiteral("Início da conversa com ")
            + (name.isEmpty() ? QStringLiteral("contato") : name);
    return QStringLiteral("Início do grupo ") + (name.isEmpty() ? QStringLiteral("grupo") : name);
}

QString ChannelTabbedBody::emptyText(int tab) const
{
    if (tab == History)
        return QStringLiteral("Nenhum evento neste canal ainda.");
    if (tab == Attachments)
        return QStringLiteral("Nenhum anexo compartilhado neste canal ainda.");
    // Only Chat's text depends on the channel, which is why startConversation passes each list its
    // empty text again.
    return chatEmptyText(_scope.chatCubit().state().currentChannel());
}

ChatInputBar *ChannelTabbedBody::composer() const
{
    return _composer;
}

ChatSearchBar *ChannelTabbedBody::searchBar() const
{
    return _searchBar;
}

ChannelMessageList *ChannelTabbedBody::list(int tab) const
{
    // Null before the lists are first built, or for an index outside the stack.
    if (!_lists || tab < 0 || tab >= _lists->count())
        return nullptr;
    return qobject_cast<ChannelMessageList *>(_lists->widget(tab));
}

void ChannelTabbedBody::follow()
{
    const ChatState &state = _scope.chatCubit().state();
    const bool shown = state.currentChannel() && !state.isSelfVaultSelected();
    _tabRow->setVisible(shown);
    _contentHost->setVisible(shown);
    if (!shown) {
        // The lists stay (hidden); the next conversation starts on Chat without a highlight.
        _channelId.reset();
        _tab = Chat;
        _highlight.reset();
        dropComposer();
        dropLater(_searchBar);
        _searchSlot->hide();
        return;
    }
    placeSearchBar();
    if (_channelId != state.selectedChannelId) {
        // There is no fade when the body first appears, because there was no previous conversation
        // to fade from.
        const bool crossFade = _channelId.has_value();
        _channelId = state.selectedChannelId;
        _tab = Chat;
        _highlight.reset();
        // With the search open, its match among the new conversation's messages is the lists' first
        // highlight.
        if (_searchBar) {
            // The rollback resets _starting when this scope ends. A match found meanwhile is only
            // stored in _highlight, and startConversation hands it to the lists.
            const QScopedValueRollback<bool> starting(_starting, true);
            _searchBar->follow();
        }
        startConversation(crossFade);
    }
    // Both run on every follow; styleTabs returns early unless the tab or the search state
    // changed.
    styleTabs();
    placeComposer();
}

void ChannelTabbedBody::placeSearchBar()
{
    const bool open = _scope.chatCubit().state().isSearchOpen;
    if (open && !_searchBar) {
        AudioTranscriptionService *transcription = _services.transcription;
        // A synchronous cache read. It gives nullopt when there is no transcription service or no
        // cached transcript.
        CachedTranscriptLookup lookup = [transcription](const QString &url) -> std::optional<QString> {
            if (!transcription)
                return std::nullopt;
            const std::optional<AudioTranscriptionResult> cached
                = transcription->getCachedTranscriptSync(url);
            if (!cached)
                return std::nullopt;
            return cached->transcript;
        };
        _searchBar = new ChatSearchBar(
            _scope.chatCubit(), std::move(lookup), [this](const QString &id) { setHighlight(id); },
            _searchSlot);
        _searchSlot->layout()->addWidget(_searchBar);
    } else if (!open && _searchBar) {
        dropLater(_searchBar);
    }
    // The slot shows exactly while the search is open, even if the bar already existed.
    _searchSlot->setVisible(open);
}

void ChannelTabbedBody::buildLists()
{
    ChatCubit &chat = _scope.chatCubit();
    // The model and any voice controller made here are children of the stack, so they live exactly
    // as long as the lists.
    _lists = new QStackedWidget(_contentHost);
    _lists->setObjectName(QStringLiteral("bodyLists"));
    auto *model = new MessageListModel(chat, _lists);
    TimelineServices services = _services;
    // A voice controller is made only when the services bring none, and the three lists then share
    // it.
    if (!services.voice)
        services.voice
            = new VoicePlaybackController(services.media, services.chatServer, services.player, _lists);
    const std::array<MessageFilterModel::Predicate, 3> filters {isChatMessage, isHistoryMessage,
                                                                hasAttachment};
    MediaImageCache *cache = &_scope.mediaImageCache();
    for (int i = 0; i < 3; ++i) {
        ChannelMessageList::Options options;
        options.filter = filters[i];
        options.emptyIcon = QString::fromUtf8(kTabs[i].emptyIcon);
        options.emptyText = emptyText(i);
        options.showsWelcomeCard = i == Chat;
        // On the first build, the highlight recorded while starting reaches the lists through
        // their options.
        options.highlightMessageId = _highlight;
        auto *list = new ChannelMessageList(chat, std::move(options), services, model, _lists);
        list->setObjectName(QStringLiteral("bodyList%1").arg(i));
        // Only the Chat list gets a welcome card factory.
        if (i == Chat)
            list->setWelcomeCardFactory([&chat, cache](const ChannelEntity &channel,
                                                       std::function<void()> dismissed,
                                                       QWidget *parent) -> QWidget * {
                return new ChannelWelcomeCard(chat, cache, channel, std::move(dismissed), parent);
            });
        _lists->addWidget(list);
    }
    _contentHost->layout()->addWidget(_lists);
}

void ChannelTabbedBody::startConversation(bool crossFade)
{
    // Skipped on the first build, or when the host is hidden or has no width, because grab would
    // show nothing useful.
    if (crossFade && _lists && _contentHost->isVisible() && _contentHost->width() > 0)
        crossFadeFromScreen();
    if (!_lists) {
        buildLists();
    } else {
        // The shared model and the lists follow the holder to the new conversation on their own.
        for (int i = 0; i < 3; ++i)
            list(i)->startAfresh(emptyText(i), _highlight);
    }
    // follow has reset _tab to Chat, so every new conversation opens on Chat.
    _lists->setCurrentIndex(_tab);
}

void ChannelTabbedBody::crossFadeFromScreen()
{
    // What shows now, a running fade included, is the new fade's picture: one fade at a time.
    QPixmap picture = _contentHost->grab();
    // Deleting a null pointer does nothing, so the first fade needs no check.
    delete _fade;
    _fade = new CrossFadeOverlay(std::move(picture), kCrossFadeMs, _contentHost);
}

void ChannelTabbedBody::selectTab(int tab)
{
    // An out-of-range tab or the tab already shown changes nothing, which spares a restyle.
    if (tab < 0 || tab > 2 || tab == _tab)
        return;
    _tab = tab;
    if (_lists)
        _lists->setCurrentIndex(tab);
    styleTabs();
    placeComposer();
}

void ChannelTabbedBody::setHighlight(const QString &messageId)
{
    _highlight = messageId;
    // While starting, the lists have not been restarted yet. startConversation passes the stored
    // id to them.
    if (_starting)
        return;
    for (int i = 0; i < 3; ++i) {
        if (ChannelMessageList *tabList = list(i))
            tabList->setHighlightMessageId(_highlight);
    }
}

void ChannelTabbedBody::placeComposer()
{
    // Only on Chat: a composer kept hidden would keep its text and could go on recording unseen.
    const bool wanted = _tab == Chat && _channelId.has_value();
    if (wanted && !_composer) {
        ChatInputBar::Options options;
        // The shared draft map outlives each composer, so text typed before switching to Histórico
        // is back when Chat returns.
        options.drafts = _drafts;
        _composer = new ChatInputBar(_scope.chatCubit(), _scope.preferences(), std::move(options), this);
        // Added last to the column, so the composer sits below the lists.
        _column->addWidget(_composer);
    } else if (!wanted) {
        dropComposer();
    }
}

void ChannelTabbedBody::dropComposer()
{
    // The composer is told to let go before it is hidden and deleted later.
    if (_composer)
        _composer->letGo();
    dropLater(_composer);
}

void ChannelTabbedBody::styleTabs()
{
    // A style sheet set again re-polishes the button and lays the body out anew: only on a change.
    const std::pair<int, bool> look {_tab, _scope.chatCubit().state().isSearchOpen};
    if (_tabLook == look)
        return;
    _tabLook = look;
    for (int i = 0; i < 3; ++i)
        styleTab(_tabs[i], kTabs[i].glyph, i == _tab);
    styleTab(_searchToggle, Glyph::Search, look.second);
}

QString ChannelTabbedBody::dropOnChatText()
{
    return QStringLiteral("Para enviar arquivos, abra a aba Chat e arraste-os para lá.");
}

void ChannelTabbedBody::offerDrag(QDropEvent *event)
{
    // On Chat with a composer, the composer decides whether to accept the drag.
    if (_tab == Chat && _composer) {
        _composer->offerDrag(event);
        return;
    }
    // Taken here only to say, on the drop, where files go.
    if (droppedFiles::of(event->mimeData()).isEmpty() || !droppedFiles::takeAsCopy(event))
        event->ignore();
}

void ChannelTabbedBody::dragEnterEvent(QDragEnterEvent *event)
{
    offerDrag(event);
}

void ChannelTabbedBody::dragMoveEvent(QDragMoveEvent *event)
{
    offerDrag(event);
}

void ChannelTabbedBody::dragLeaveEvent(QDragLeaveEvent *event)
{
    // The composer ends its drag state whenever the drag leaves the body, whichever tab is shown.
    if (_composer)
        _composer->endDrag();
    QWidget::dragLeaveEvent(event);
}

void ChannelTabbedBody::dropEvent(QDropEvent *event)
{
    if (_tab == Chat && _composer) {
        _composer->takeDrop(event);
        return;
    }
    // Nothing is copied: the drop is refused once the user is told.
    event->ignore();
    // Drops that carry no files are refused silently, with no notice.
    if (droppedFiles::of(event->mimeData()).isEmpty())
        return;
    tulvane::TulvaneOverlay::of(this).showSnackbar(tulvane::TulvaneNotice(dropOnChatText()));
}

} // namespace vesk
