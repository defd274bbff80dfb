/*
 * Assembles the conversation side of the main view: the invite banners above a single grid cell
 * that stacks the vault page and the conversation page. refresh reads the chat cubit's state on
 * every change and shows one page, plus the narrow-layout back bar and quick-switch strip;
 * setNarrow stores the layout flags and calls it. Views supplied later are inserted into a page's
 * column by place, which deletes any previous view in that slot. showPage switches pages by hand
 * and moves keyboard focus from the page that leaves to the one that comes.
 */
#include "channel_area.h"

#include "app_scope.h"
#include "channel_top_bar.h"
#include "enter_clicks.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "group_invite_banners.h"
#include "quick_switch_strip.h"
#include "top_bar_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace { } // namespace

ChannelArea::ChannelArea(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _banners(new GroupInviteBanners(scope.chatCubit(), this))
    , _pages(new QWidget(this))
    , _vaultPage(new QWidget)
    , _vaultColumn(new QVBoxLayout(_vaultPage))
    , _vaultBackBar(new QWidget(_vaultPage))
    , _vaultBack(new QToolButton(_vaultBackBar))
    , _conversation(new QWidget)
    , _conversationColumn(new QVBoxLayout(_conversation))
    , _topBar(new ChannelTopBar(scope, _conversation))
    , _strip(new QuickSwitchStrip(scope.chatCubit(), _conversation))
{
    setObjectName(QStringLiteral("channelArea"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_banners);
    column->addWidget(_pages, 1);

    _vaultColumn->setContentsMargins(0, 0, 0, 0);
    _vaultColumn->setSpacing(0);
    _vaultBackBar->setObjectName(QStringLiteral("vaultBackBar"));
    _vaultBackBar->setFixedHeight(48);
    auto *backRow = new QHBoxLayout(_vaultBackBar);
    backRow->setContentsMargins(12, 0, 12, 0);
    _vaultBack->setObjectName(QStringLiteral("vaultBack"));
    _vaultBack->setIcon(topBarIcon(TopBarIcon::Back, colors::nearWhite));
    _vaultBack->setIconSize(QSize(20, 20));
    _vaultBack->setFixedSize(36, 36);
    _vaultBack->setToolTip(QStringLiteral("Voltar para lista de conversas"));
    _vaultBack->setAccessibleName(QStringLiteral("Voltar para lista de conversas"));
    _vaultBack->setCursor(Qt::PointingHandCursor);
    clickOnEnter(_vaultBack);
    _vaultBack->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 1px solid transparent;"
                       " border-radius: 10px; }"
                       "QToolButton:hover { background-color: %1; }"
                       "QToolButton:focus { border-color: %2; }")
            .arg(colors::panel.name(), colors::accent.name()));
    backRow->addWidget(_vaultBack);
    auto *backLabel = new QLabel(QStringLiteral("Voltar para lista de conversas"), _vaultBackBar);
    backLabel->setFont(tulvane::TulvaneFonts::font(13));
    backLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors::mutedText.name()));
    backRow->addWidget(backLabel, 1);
    _vaultColumn->addWidget(_vaultBackBar);
    _vaultColumn->addStretch(1);

    _conversationColumn->setContentsMargins(0, 0, 0, 0);
    _conversationColumn->setSpacing(0);
    _conversationColumn->addWidget(_topBar);
    _conversationColumn->addWidget(_strip);
    _conversationColumn->addStretch(1);

    // Both pages count for the area's size and follow its geometry while hidden, as in a stack.
    for (QWidget *page : {_vaultPage, _conversation}) {
        QSizePolicy policy = page->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        page->setSizePolicy(policy);
    }
    auto *cell = new QGridLayout(_pages);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(_vaultPage, 0, 0);
    // Both pages share cell (0,0); the vault page starts shown and the conversation page hidden.
    cell->addWidget(_conversation, 0, 0);
    _conversation->hide();

    // The top bar's back button and the vault's back button both raise the same signal.
    connect(_topBar, &ChannelTopBar::backRequested, this, &ChannelArea::backRequested);
    connect(_vaultBack, &QToolButton::clicked, this, &ChannelArea::backRequested);
    connect(&scope.chatCubit(), &CubitBase::changed, this, &ChannelArea::refresh);
    refresh();
}

bool ChannelArea::showsVault() const
{
    return !_vaultPage->isHidden();
}

void ChannelArea::refresh()
{
    const ChatState &state = _scope.chatCubit().state();
    // For example, narrow with a conversation open and no channel shows the vault with its back
    // bar; the wide layout never shows the back bar.
    const bool vault = !state.currentChannel() || state.isSelfVaultSelected();
    showPage(vault ? _vaultPage : _conversation);
    _vaultBackBar->setVisible(vault && _narrow && _open);
    _strip->setVisible(_narrow && !state.currentWorkspaceChannels().isEmpty());
}

void ChannelArea::setNarrow(bool narrow, bool conversationOpen)
{
    _narrow = narrow;
    _open = conversationOpen;
    _topBar->setNarrow(narrow);
    refresh();
}

void ChannelArea::place(QVBoxLayout *layout, QPointer<QWidget> &slot, QWidget *widget, int index, int stretch)
{
    // The old view is deleted later from the event loop; a null widget just empties the slot.
    if (slot)
        slot->deleteLater();
    slot = widget;
    if (!widget)
        return;
    // The stretch that keeps an empty place filled goes once the real content is there.
    if (stretch > 0 && layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem())
        delete layout->takeAt(layout->count() - 1);
    layout->insertWidget(index, widget, stretch);
}

void ChannelArea::showPage(QWidget *page)
{
    // Returns when the page is already shown, which also leaves focus where it is.
    if (!page->isHidden())
        return;
    QWidget *previous = page == _vaultPage ? _conversation : _vaultPage;
    // Switched as a stacked widget switches, but without its two passes over every widget of both
    // pages to hold and release their repaints: the focus on the page that goes moves to the one that
    // comes, to its last focused widget, else its first in the tab chain, else the page.
    const QPointer<QWidget> focus = window()->focusWidget();
    // Read before hiding, since hiding the old page can move focus elsewhere.
    const bool focusLeaves = focus && previous->isAncestorOf(focus);
    previous->clearFocus();
    previous->hide();
    page->raise();
    page->show();
    if (!focusLeaves)
        return;
    // The page's focusWidget is the child that last had focus inside it.
    if (QWidget *last = page->focusWidget()) {
        last->setFocus();
        return;
    }
    // Walks the focus chain from the old focus widget, stopping after one full loop, to find the
    // first tab-focusable, enabled widget shown inside the new page.
    for (QWidget *next = focus ? focus->nextInFocusChain() : nullptr; next && next != focus;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !next->focusProxy()
            && next->isVisibleTo(page) && next->isEnabled() && page->isAncestorOf(next)) {
            next->setFocus();
            return;
        }
    }
    page->setFocus();
}

void ChannelArea::setVaultView(QWidget *view)
{
    place(_vaultColumn, _vault, view, 1, 1);
}

void ChannelArea::setHuddleBar(QWidget *bar)
{
    // Index 2 is just after the top bar and strip, so the huddle bar lands above the body
    // whichever of the two is set first.
    place(_conversationColumn, _huddleBar, bar, 2, 0);
}

void ChannelArea::setConversationBody(QWidget *body)
{
    // Appended last with stretch 1, replacing the trailing stretch, so the body fills the height
    // under the bars: [top bar, strip, huddle bar, body].
    place(_conversationColumn, _body, body, -1, 1);
}

} // namespace vesk
