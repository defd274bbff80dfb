/*
 * Keeps a sideways-scrolling row of checkable chips, one per channel of the current workspace, in
 * step with the chat state. refresh runs on every cubit change and on show. It rebuilds the chips
 * only when the channel ids or names change. It then checks and restyles the chip of the selected
 * channel, and schedules a deferred scroll that brings that chip into view. Clicking a chip
 * selects its channel through the cubit and refreshes right away.
 */
#include "quick_switch_strip.h"

#include "enter_clicks.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Picks the chip's leading symbol by channel type; every type not listed gets "#".
QString chipIcon(ChannelType type)
{
    switch (type) {
    case ChannelType::voiceHuddle:
        return QStringLiteral("🎧");
    case ChannelType::directMessage:
        return QStringLiteral("👤");
    default:
        return QStringLiteral("#");
    }
}

// One look per state, so the polished text colour is the one drawn (dark on the accent when open).
QString chipStyle(bool open)
{
    if (open)
        return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1.5px solid %1;"
                              " border-radius: 15px; padding: 0 12px; font-weight: 700; }"
                              "QPushButton:focus { border: 1.5px solid %3; }")
            .arg(colors::accent.name(), colors::page.name(), colors::white.name());
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 15px; padding: 0 12px; font-weight: 500; }"
                          "QPushButton:focus { border: 1.5px solid %2; }")
        .arg(colors::panel.name(), colors::white.name(), colors::border.name());
}

} // namespace

QuickSwitchStrip::QuickSwitchStrip(ChatCubit &chat, QWidget *parent)
    : QScrollArea(parent)
    , _chat(chat)
    , _row(new QWidget)
    , _layout(new QHBoxLayout(_row))
{
    setObjectName(QStringLiteral("quickSwitchStrip"));
    // 50 px fits the 30 px chips plus the layout's 10 px top and bottom margins.
    setFixedHeight(50);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    _row->setAutoFillBackground(false);
    _layout->setContentsMargins(12, 10, 12, 10);
    _layout->setSpacing(8);
    // The trailing stretch packs the chips to the left. Chips are inserted before it at count() −
    // 1, so it always stays last.
    _layout->addStretch(1);
    setWidget(_row);
    connect(&chat, &CubitBase::changed, this, &QuickSwitchStrip::refresh);
    refresh();
}

void QuickSwitchStrip::refresh()
{
    // The channel area shows the strip in the narrow layout only; hidden, it makes no chips (a wide
    // window switching between workspaces of hundreds of channels would rebuild them all each time).
    if (isHidden())
        return;
    const ChatState &state = _chat.state();
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    QStringList ids;
    for (const ChannelEntity &channel : channels)
        ids.append(channel.id + QLatin1Char('\n') + channel.name);
    const bool rebuilt = ids != _shownIds;
    if (rebuilt) {
        _shownIds = ids;
        // The clicked chip may be among them: they go once its click is done.
        for (QPushButton *chip : std::as_const(_chips)) {
            chip->hide();
            chip->deleteLater();
        }
        _chips.clear();
        for (const ChannelEntity &channel : channels) {
            auto *chip = new QPushButton(
                chipIcon(channel.type) + QStringLiteral("  ") + tulvane::isolatedName(channel.name), _row);
            chip->setObjectName(QStringLiteral("quickSwitchChip"));
            // The check loop below matches chips to the selected channel through this property.
            chip->setProperty("channelId", channel.id);
            chip->setCheckable(true);
            chip->setFixedHeight(30);
            chip->setCursor(Qt::PointingHandCursor);
            clickOnEnter(chip);
            chip->setFont(tulvane::TulvaneFonts::font(13));
            // The id is copied into the lambda because the channel list is a local that ends with
            // this call.
            const QString id = channel.id;
            connect(chip, &QPushButton::clicked, this, [this, id] {
                _chat.selectChannel(id);
                // Refreshes right after selecting, so the chips restyle within the same click.
                refresh();
            });
            _layout->insertWidget(_layout->count() - 1, chip);
            _chips.append(chip);
        }
    }
    for (QPushButton *chip : std::as_const(_chips)) {
        const bool open = chip->property("channelId").toString() == state.selectedChannelId;
        chip->setChecked(open);
        // A click checks the chip on its own before the state follows: the look is kept apart.
        const QVariant styled = chip->property("styledOpen");
        // The style sheet is set only when the stored open state differs. An invalid property
        // means the chip was never styled. This avoids re-polishing every chip on each state
        // change.
        if (!styled.isValid() || styled.toBool() != open) {
            chip->setProperty("styledOpen", open);
            chip->setStyleSheet(chipStyle(open));
        }
    }
    // Scrolls only after a rebuild or a change of selection, so unrelated state updates leave the
    // user's scroll position alone.
    if (rebuilt || state.selectedChannelId != _selectedId) {
        _selectedId = state.selectedChannelId;
        revealSelectedSoon();
    }
}

void QuickSwitchStrip::revealSelectedSoon()
{
    // The zero-delay timer runs after the current event, once the new chips are in the layout.
    // activate() then computes their geometry, so ensureWidgetVisible sees real positions. The 12
    // px margin matches the row's side margins.
    QTimer::singleShot(0, this, [this] {
        _layout->activate();
        for (QPushButton *chip : std::as_const(_chips)) {
            if (chip->isChecked())
                ensureWidgetVisible(chip, 12, 0);
        }
    });
}

void QuickSwitchStrip::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Refreshes on show because refresh does nothing while the strip is hidden, so it may be out
    // of date.
    refresh();
}

void QuickSwitchStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new viewport width can push the open chip out of view, so it is revealed again.
    revealSelectedSoon();
}

} // namespace vesk
