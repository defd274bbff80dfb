#pragma once

#include "features/chat/domain/channel_entity.h"
#include "features/chat/presentation/widgets/timeline/timeline_services.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vesk {

class AppScope;
class ChannelMessageList;
class ChatInputBar;
class ChatSearchBar;

// The open conversation under its top bar: the tab row (Chat, Histórico, Anexos) with the search
// toggle, the search bar while the search is open, the selected tab's message list and, on Chat only,
// the composer. The three lists share one model and live as long as the conversation stays selected,
// so each keeps its scroll; another conversation starts afresh on Chat, cross-fading from the old one.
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

private:
    void follow();
    void rebuildLists(bool crossFade);
    void setHighlight(const QString &messageId);
    void placeComposer();
    void placeSearchBar();
    void styleTabs();

    AppScope &_scope;
    TimelineServices _services;
    QWidget *_tabRow;
    std::array<QPushButton *, 3> _tabs {};
    QPushButton *_searchToggle;
    QVBoxLayout *_column;
    QWidget *_searchSlot;
    QWidget *_contentHost;
    QPointer<QStackedWidget> _lists;
    QPointer<ChatSearchBar> _searchBar;
    QPointer<ChatInputBar> _composer;
    int _tab = Chat;
    std::optional<QString> _highlight;
    std::optional<QString> _channelId;
};

} // namespace vesk
