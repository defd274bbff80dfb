#pragma once

#include "main_overlay_stack.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace vesk {

class AppScope;
class ChannelArea;
class ChannelsSidebar;
class ChannelTopBar;
class MainViewKeyFilter;
class MobileChatHub;
class SidebarDragHandle;
class WorkspaceRail;
class ZorpFxOverlay;

// The root screen of a signed-in account in standard mode. From 768 px on: the workspace rail, the
// resizable sidebar (240 to 520 px), the drag handle and the channel area; below that the narrow hub or,
// once the hub opened one, the conversation alone. Overlays (banner, action errors, call and huddle
// invite cards) lie above the layout in that order, and the full-screen effects over all of it. It
// installs the global search keys and runs the account checks once after its first frame. It keeps no
// chat data: everything follows ChatState.
class ZorpMainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowBelow = 768;
    static constexpr qreal kMinSidebar = 240;
    static constexpr qreal kMaxSidebar = 520;
    static constexpr qreal kInitialSidebar = 260;
    // The conversation keeps this much room: a wide sidebar in a small window yields the rest.
    static constexpr int kMinChannelArea = 360;

    explicit ZorpMainView(AppScope &scope, QWidget *parent = nullptr);
    ~ZorpMainView() override;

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
    ZorpFxOverlay *effects() const { return _effects; }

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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout();
    void applySidebarWidth();
    void startAccountChecks();
    void addFamilyButton();
    void addHubFamilyButton(MobileChatHub *hub);
    void startProfileCompletionCheck();
    void wireDialogs();
    // The conversation body, the banner, the vault and the narrow hub in their places.
    void placeConversationScreens();
    void placeHub();
    // The call card, the huddle-invite card, the huddle bar and the direct message's call button.
    void placeCallScreens();
    void startChannelHuddle(const QString &channelId);
    void showChannelDetails(const QString &channelId);

    AppScope &_scope;
    // The layout and its overlays: what the effects layer covers and shakes.
    QWidget *_stack;
    QWidget *_body;
    WorkspaceRail *_rail;
    ChannelsSidebar *_sidebar;
    SidebarDragHandle *_handle;
    QStackedWidget *_content;
    QWidget *_hubSlot;
    ChannelArea *_area;
    MainOverlayStack _overlays;
    ZorpFxOverlay *_effects;
    MainViewKeyFilter *_keys;
    qreal _sidebarWidth = kInitialSidebar;
    bool _conversationOpen = false;
    bool _narrow = false;
    bool _checksStarted = false;
    bool _checksScheduled = false;
};

} // namespace vesk
