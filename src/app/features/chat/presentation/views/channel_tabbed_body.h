#pragma once

#include "features/chat/domain/channel_entity.h"
#include "features/chat/presentation/widgets/timeline/timeline_services.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vesk {

class AppScope;
class ChannelMessageList;
class ChatInputBar;
class ChatSearchBar;
class CrossFadeOverlay;

// The open conversation under its top bar: the tab row (Chat, Histórico, Anexos) with the search
// toggle, the search bar while the search is open, the selected tab's message list and, on Chat only,
// the composer. The three lists share one model and are made once: each keeps its scroll while the
// conversation stays selected; another conversation starts them afresh on Chat, cross-fading from a
// picture of the old one. Files dropped on the Chat tab's list go to the composer; on the other tabs the
// user is told where to drop them.
class ChannelTabbedBody : public QWidget
{
    Q_OBJECT

public:
    enum Tab { Chat = 0, History = 1, Attachments = 2 };
    static constexpr int kCrossFadeMs = 180;

    ChannelTabbedBody(AppScope &scope, TimelineServices services, QWidget *parent = nullptr);
    ~ChannelTabbedBody() override;

    int selectedTab() const { return _tab; }
    void selectTab(int tab);
    std::optional<QString> highlightedMessageId() const { return _highlight; }

    ChannelMessageList *list(int tab) const;
    ChatInputBar *composer() const;
    ChatSearchBar *searchBar() const;
    QPushButton *tabButton(int tab) const { return _tabs.at(tab); }
    QPushButton *searchToggle() const { return _searchToggle; }

    // The Chat tab's empty text: "Início da conversa com …" or "Início do grupo …".
    static QString chatEmptyText(const std::optional<ChannelEntity> &channel);
    // Told when files are dropped where they cannot go.
    static QString dropOnChatText();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void follow();
    QString emptyText(int tab) const;
    void buildLists();
    void startConversation(bool crossFade);
    void crossFadeFromScreen();
    void setHighlight(const QString &messageId);
    void placeComposer();
    void dropComposer();
    void placeSearchBar();
    void styleTabs();
    void offerDrag(QDropEvent *event);

    AppScope &_scope;
    TimelineServices _services;
    QWidget *_tabRow;
    std::array<QPushButton *, 3> _tabs {};
    QPushButton *_searchToggle;
    QVBoxLayout *_column;
    QWidget *_searchSlot;
    QWidget *_contentHost;
    QStackedWidget *_lists = nullptr;
    QPointer<ChatSearchBar> _searchBar;
    QPointer<ChatInputBar> _composer;
    // What each conversation's composer held, kept while no composer shows.
    std::shared_ptr<QHash<QString, QString>> _drafts = std::make_shared<QHash<QString, QString>>();
    QPointer<CrossFadeOverlay> _fade;
    int _tab = Chat;
    // The selected tab and the search toggle's state the buttons were last styled for.
    std::optional<std::pair<int, bool>> _tabLook;
    std::optional<QString> _highlight;
    std::optional<QString> _channelId;
    // While another conversation is being opened: a search match found then is only recorded.
    bool _starting = false;
};

} // namespace vesk
