#pragma once

#include "main_overlay_stack.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace vesk {

class AppScope;
class ChannelArea;
class ChannelsSidebar;
class ChannelTopBar;
class MainViewKeyFilter;
class SidebarDragHandle;
class WorkspaceRail;

// The root screen of a signed-in account in standard mode. From 768 px on: the workspace rail, the
// resizable sidebar (240 to 520 px), the drag handle and the channel area; below that the narrow hub or,
// once the hub opened one, the conversation alone. Overlays (banner, action errors, call and huddle
// invite cards, effects) lie above the layout in that order. It installs the global search keys and runs
// the account checks once after its first frame. It keeps no chat data: everything follows ChatState.
class ZorpMainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowBelow = 768;
    static constexpr qreal kMinSidebar = 240;
    static constexpr qreal kMaxSidebar = 520;
    static constexpr qreal kInitialSidebar = 260;

    // Dialogs of other screens the sidebar, top bar and hub open; an absent one leaves its button out.
    struct Dialogs
    {
        std::function<void(QWidget *context, const QString &channelId)> channelDetails;
        std::function<void(QWidget *context, bool huddle, bool personal)> createChannel;
        std::function<void(QWidget *context)> addContact;
        std::function<void(QWidget *context, const QString &channelId)> startChannelHuddle;
    };
    using AccountCheck = std::function<void(QWidget *context)>;

    explicit ZorpMainView(AppScope &scope, QWidget *parent = nullptr);
    ~ZorpMainView() override;

    void setDialogs(Dialogs dialogs);
    // Started once, in this order, after the first frame; none waits for the one before.
    void setAccountChecks(QList<AccountCheck> checks);
    bool accountChecksStarted() const { return _checksStarted; }

    bool isNarrow() const { return _narrow; }
    qreal sidebarWidth() const { return _sidebarWidth; }
    bool isConversationOpen() const { return _conversationOpen; }

    // The hub's callbacks: open a conversation ("dm": the hub already opened it), create, add a contact.
    void openConversation(const QString &channelId);
    void createChannelFromHub();
    void addContactFromHub();
    // The top bar's back button and the vault's back bar: back to the hub.
    void closeConversation();
    // Adds `deltaX` to the sidebar width within 240 to 520.
    void dragSidebar(qreal deltaX);

    // Places other screens: the narrow hub, and the overlay layers.
    void setHubView(QWidget *hub);
    void setOverlay(MainOverlay which, QWidget *layer, Qt::Alignment alignment);

    WorkspaceRail *rail() const { return _rail; }
    ChannelsSidebar *sidebar() const { return _sidebar; }
    SidebarDragHandle *dragHandle() const { return _handle; }
    ChannelArea *channelArea() const { return _area; }
    ChannelTopBar *topBar() const;
    // The hub's place in the narrow layout.
    QWidget *hubSlot() const { return _hubSlot; }
    // What fills the window's content place now: the hub's place or the channel area.
    QWidget *shownContent() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout();
    void startAccountChecks();
    void wireDialogs();

    AppScope &_scope;
    QWidget *_body;
    WorkspaceRail *_rail;
    ChannelsSidebar *_sidebar;
    SidebarDragHandle *_handle;
    QStackedWidget *_content;
    QWidget *_hubSlot;
    ChannelArea *_area;
    MainOverlayStack _overlays;
    MainViewKeyFilter *_keys;
    Dialogs _dialogs;
    QList<AccountCheck> _checks;
    qreal _sidebarWidth = kInitialSidebar;
    bool _conversationOpen = false;
    bool _narrow = false;
    bool _checksStarted = false;
    bool _checksScheduled = false;
};

} // namespace vesk
