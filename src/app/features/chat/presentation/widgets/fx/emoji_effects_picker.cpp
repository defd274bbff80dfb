/*
 * Builds the picker panel: a header with title and close button, a two-tab bar, and a stack
 * holding the emoji page and the effects page, switched by the tab bar's current index. The tabs
 * and the stack's pages are added in the same order, since the index passes straight from one to
 * the other. The static show creates a parentless picker and hands it to the window's overlay as a
 * dialog, which places it. An emoji choice goes to the caller's callback and an effect pick is
 * triggered through the chat cubit; either way the picker then dismisses its enclosing modal
 * layer.
 */
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/emoji_picker_tab.h"
#include "features/chat/presentation/widgets/fx/fx_icons.h"
#include "features/chat/presentation/widgets/fx/super_zorp_effects_tab.h"
#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace {

// The panel's fixed size in pixels.
constexpr QSize kPanelSize(380, 460);
// Offset from the window's bottom-left corner, passed to the overlay as the corner inset.
constexpr QPoint kCornerInset(60, 80);

} // namespace

// Members are built in declaration order, and _pages is declared before both pages, so it exists
// when they are created as its children.
EmojiEffectsPicker::EmojiEffectsPicker(ChatCubit &cubit, EmojiSelected onEmojiSelected, QWidget *parent)
    : QFrame(parent)
    , _cubit(cubit)
    , _onEmojiSelected(std::move(onEmojiSelected))
    , _tabs(new QTabBar(this))
    , _pages(new QStackedWidget(this))
    , _emojiTab(new EmojiPickerTab(_pages))
    , _effectsTab(new SuperZorpEffectsTab(cubit, _pages))
{
    setObjectName(QStringLiteral("emojiEffectsPicker"));
    setFixedSize(kPanelSize);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(fxc::rgba(fxc::black, 0.6));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    auto *title = new QLabel(QStringLiteral("Emojis & Efeitos"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(tulvane::TulvaneFonts::font(14, QFont::Bold));
    // Plain text, so the ampersand in the title is never read as markup.
    title->setStyleSheet(QStringLiteral("color: %1;").arg(fxc::css(fxc::white)));
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("pickerClose"));
    closeButton->setIcon(FxIcons::close(QColor::fromRgba(fxc::pickerMuted)));
    closeButton->setIconSize(QSize(18, 18));
    closeButton->setToolTip(QStringLiteral("Fechar"));
    closeButton->setAccessibleName(QStringLiteral("Fechar"));
    closeButton->setAutoRaise(true);
    // Tab focus only, so a click on the button does not take focus away from the filter field.
    closeButton->setFocusPolicy(Qt::TabFocus);
    closeButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"
                       " QToolButton:hover, QToolButton:focus { background: %1;"
                       " border-radius: 6px; }")
            .arg(fxc::css(fxc::pickerField)));
    // Closes through the modal layer rather than hiding the panel, so the barrier goes too.
    connect(closeButton, &QToolButton::clicked, this, &EmojiEffectsPicker::closePicker);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 10, 4);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(closeButton);

    _tabs->setObjectName(QStringLiteral("pickerMainTabs"));
    _tabs->addTab(QStringLiteral("😊 Emojis"));
    _tabs->addTab(QStringLiteral("✨ Efeitos"));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _tabs->setFont(tulvane::TulvaneFonts::font(13, QFont::Bold));
    _tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; border-radius: 10px; }"
                       " QTabBar::tab { background: transparent; color: %2; height: 30px; margin: 3px;"
                       " border-radius: 8px; }"
                       " QTabBar::tab:selected { background: %3; color: %4; }")
            .arg(fxc::css(fxc::pickerField), fxc::css(fxc::pickerMuted), fxc::css(fxc::pickerAccent, 0.15),
                 fxc::css(fxc::pickerAccent)));
    auto *tabBox = new QHBoxLayout;
    tabBox->setContentsMargins(12, 4, 12, 4);
    tabBox->addWidget(_tabs);

    _pages->addWidget(_emojiTab);
    _pages->addWidget(_effectsTab);
    // The stack follows the tab bar by index: tab 0 is the emoji page and tab 1 the effects page.
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    connect(_emojiTab, &EmojiPickerTab::emojiChosen, this, &EmojiEffectsPicker::chooseEmoji);
    connect(_effectsTab, &SuperZorpEffectsTab::effectPicked, this, &EmojiEffectsPicker::pickEffect);

    auto *layout = new QVBoxLayout(this);
    // No side or top margins: the header and tab box set their own.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addLayout(tabBox);
    // Stretch 1 lets the pages take all the height left under the header and tabs.
    layout->addWidget(_pages, 1);
}

EmojiEffectsPicker *EmojiEffectsPicker::show(QWidget *window, ChatCubit &cubit, EmojiSelected onEmojiSelected)
{
    // Created without a parent; the overlay's showDialog receives it.
    auto *picker = new EmojiEffectsPicker(cubit, std::move(onEmojiSelected));
    tulvane::TulvaneLayerOptions options;
    options.barrier = QColor::fromRgba(fxc::pickerBarrier);
    options.bareContent = true;
    options.windowCorner = Qt::BottomLeftCorner;
    options.cornerInset = kCornerInset;
    // The filter field has focus first, so typing starts filtering at once.
    options.initialFocus = picker->_emojiTab->filterField();
    tulvane::TulvaneOverlay::of(window).showDialog(picker, options);
    // Returns at once; choices arrive later through the callback and the cubit.
    return picker;
}

void EmojiEffectsPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fxc::rgba(fxc::pickerAccent, 0.3), 1.5));
    painter.setBrush(QColor::fromRgba(fxc::pickerPanel));
    // Inset by half the 1.5 px stroke so the border is not clipped at the panel's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
}

void EmojiEffectsPicker::closePicker()
{
    // A picker not inside a modal layer, such as one built without show, is not closed here.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

void EmojiEffectsPicker::chooseEmoji(const QString &emoji)
{
    // An empty callback is allowed; the picker still closes.
    if (_onEmojiSelected)
        _onEmojiSelected(emoji);
    closePicker();
}

void EmojiEffectsPicker::pickEffect(ZorpEffectType type)
{
    // The effect is triggered on the cubit before the layer is dismissed.
    _cubit.triggerSuperZorp(type);
    closePicker();
}

} // namespace vesk
