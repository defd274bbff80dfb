/*
 * Shows a strip while a huddle or direct call is running: a button that brings back the call
 * window, a title with an FPS badge, a recording badge and the elapsed time, an audio wave, and
 * the call controls. refresh runs whenever either cubit changes. It builds a model from the chat
 * state and the call session and does nothing when the model equals the last one. With no model
 * the bar hides; otherwise apply sets texts, icons, tooltips and which parts are visible. The
 * buttons send their clicks to the chat or call cubit, and record and leave look at the stored
 * model to decide what to do.
 */
#include "huddle_active_bar.h"

#include "call_device_menus.h"
#include "call_icons.h"
#include "elapsed_time_text.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "tulvane/audio_wave_indicator.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// A 36 px button with the 18 px border radius in its style sheet makes a circle.
constexpr int kButton = 36;
constexpr int kHuddleBarIcon = 20;

QToolButton *barButton(const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kButton, kButton);
    button->setIconSize(QSize(kHuddleBarIcon, kHuddleBarIcon));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(
        QStringLiteral(
            "QToolButton { background: transparent; border: 1px solid transparent; border-radius: 18px; }"
            "QToolButton:hover { background-color: %1; }"
            "QToolButton:pressed { background-color: %2; }"
            "QToolButton:focus { border-color: %3; }"
            "QToolButton:disabled { background: transparent; }")
            .arg(colors::border.name(), colors::idleBorder.name(), colors::accent.name()));
    // clickOnEnter is applied to every bar button, since each one takes keyboard focus.
    clickOnEnter(button);
    return button;
}

void setTip(QToolButton *button, const QString &tip)
{
    // Qt may show a tooltip as rich text, so the tooltip is escaped to show characters such as "<"
    // as they are; the accessible name keeps the raw text.
    button->setToolTip(tip.toHtmlEscaped());
    button->setAccessibleName(tip);
}

QLabel *badge(const char *name, const QColor &text, const QColor &background, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(TulvaneFonts::font(11, QFont::Bold));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setStyleSheet(
        QStringLiteral("color: %1; background-color: %2; border-radius: 6px; padding: 1px 6px;")
            .arg(text.name(), background.name(QColor::HexArgb)));
    return label;
}

QColor tint(QColor colour, float alpha)
{
    // The colour is taken by value, so the caller's colour is not changed; 0.18 gives a faint fill
    // of the same hue.
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

HuddleActiveBar::HuddleActiveBar(ChatCubit &chat, CallCubit &call, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _call(call)
    , _window(barButton("huddleBarWindow", this))
    , _title(new tulvane::TulvaneElidedLabel(this))
    , _fps(badge("huddleBarFps", colors::amberLight, tint(colors::amber, 0.18f), this))
    , _recordingBadge(badge("huddleBarRecording", colors::recordingRed, tint(colors::badgeRed, 0.18f), this))
    , _elapsed(new ElapsedTimeText(QDateTime::currentDateTime(), this))
    , _wave(new tulvane::AudioWaveIndicator(4, colors::onlineGreen, 18, this))
    , _record(barButton("huddleBarRecord", this))
    , _micPicker(barButton("huddleBarMicPicker", this))
    , _mute(barButton("huddleBarMute", this))
    , _share(barButton("huddleBarShare", this))
    , _camera(barButton("huddleBarCamera", this))
    , _leave(barButton("huddleBarLeave", this))
{
    setObjectName(QStringLiteral("huddleActiveBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The 1 px bottom margin keeps the children off the border line that paintEvent draws on the
    // last row.
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(6);

    // The loudspeaker badge brings back a call-control window the user closed.
    _window->setIcon(CallIcons::icon(CallIcons::Kind::speaker, colors::successText));
    _window->setStyleSheet(
        QStringLiteral(
            "QToolButton { background-color: %1; border: 1px solid transparent; border-radius: 18px; }"
            "QToolButton:hover { background-color: %2; }"
            "QToolButton:focus { border-color: %3; }")
            .arg(tint(colors::onlineGreen, 0.22f).name(QColor::HexArgb),
                 tint(colors::onlineGreen, 0.36f).name(QColor::HexArgb), colors::accent.name()));
    setTip(_window, QStringLiteral("Mostrar janela da chamada"));
    row->addWidget(_window);
    row->addSpacing(4);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    _title->setObjectName(QStringLiteral("huddleBarTitle"));
    _title->setFont(TulvaneFonts::font(14, QFont::Bold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(colors::nearWhite.name()));
    titleRow->addWidget(_title);
    _fps->setText(QStringLiteral("15 FPS"));
    titleRow->addWidget(_fps);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(_recordingBadge);
    statusRow->addWidget(_elapsed);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    row->addLayout(column, 1);

    row->addWidget(_wave);
    row->addSpacing(6);
    _micPicker->setIcon(CallIcons::icon(CallIcons::Kind::dropDown, colors::nearWhite));
    setTip(_micPicker, QStringLiteral("Trocar microfone"));
    _leave->setIcon(CallIcons::icon(CallIcons::Kind::hangUp, colors::dangerRed));
    // The controls are laid out in this order at the right of the bar, after the wave.
    for (QToolButton *button : {_record, _micPicker, _mute, _share, _camera, _leave})
        row->addWidget(button);

    connect(_window, &QToolButton::clicked, this, [this] { _chat.showCallControlWindow(); });
    connect(_record, &QToolButton::clicked, this, &HuddleActiveBar::onRecord);
    // The mic button is passed as the anchor the device picker opens under, together with the call
    // cubit.
    connect(_micPicker, &QToolButton::clicked, this, [this] { showMicPicker(_micPicker, _call); });
    connect(_mute, &QToolButton::clicked, this, [this] { _call.toggleMic(); });
    connect(_share, &QToolButton::clicked, this, &HuddleActiveBar::onShare);
    connect(_camera, &QToolButton::clicked, this, [this] { _call.toggleCameraVideo(); });
    connect(_leave, &QToolButton::clicked, this, &HuddleActiveBar::onLeave);
    // Both cubits feed the model, so a change in either one rebuilds it.
    connect(&chat, &CubitBase::changed, this, &HuddleActiveBar::refresh);
    connect(&call, &CubitBase::changed, this, &HuddleActiveBar::refresh);
    // If the first model is empty, refresh stops early at its equality check, so this call is what
    // keeps the bar hidden.
    setVisible(false);
    refresh();
}

void HuddleActiveBar::refresh()
{
    const std::optional<HuddleActiveBarModel> next
        = huddleActiveBarModel(_chat.state(), _call.state().session);
    // Stopping on an equal model keeps unchanged state from setting icons and style sheets again.
    if (next == _model)
        return;
    _model = next;
    if (!_model) {
        setVisible(false);
        return;
    }
    apply(*_model);
    setVisible(true);
}

void HuddleActiveBar::apply(const HuddleActiveBarModel &model)
{
    _title->setFullText(model.title);
    // The FPS badge shows only while the screen is being shared.
    _fps->setVisible(model.sharing);
    _recordingBadge->setText(model.recordingText);
    _recordingBadge->setVisible(model.recording);
    // The timer is hidden when the model has no start time.
    _elapsed->setVisible(model.startedAt.has_value());
    if (model.startedAt && _elapsed->start() != *model.startedAt)
        _elapsed->setStart(*model.startedAt);

    _record->setIcon(model.recording ? CallIcons::icon(CallIcons::Kind::recordRing, colors::recordingRed)
                                     : CallIcons::icon(CallIcons::Kind::recordOutline, colors::accent));
    setTip(_record,
           model.recording ? QStringLiteral("Parar gravação e gerar Ata por IA")
                           : QStringLiteral("Gravar Huddle (Ata por IA)"));
    // A direct call shows the control but has no huddle to record.
    _record->setEnabled(model.inHuddle);
    _mute->setIcon(model.muted ? CallIcons::icon(CallIcons::Kind::micOff, colors::recordingRed)
                               : CallIcons::icon(CallIcons::Kind::mic, colors::accent));
    setTip(_mute, model.muted ? QStringLiteral("Desmutar") : QStringLiteral("Mutar"));
    _share->setVisible(model.showShare);
    _share->setIcon(model.sharing ? CallIcons::icon(CallIcons::Kind::stopShare, colors::amber)
                                  : CallIcons::icon(CallIcons::Kind::screenShare, colors::nearWhite));
    setTip(_share,
           model.sharing ? QStringLiteral("Parar Tela")
                         : QStringLiteral("Compartilhar Tela (escolher tela ou janela)"));
    _camera->setIcon(model.cameraOn ? CallIcons::icon(CallIcons::Kind::camera, colors::accent)
                                    : CallIcons::icon(CallIcons::Kind::cameraOff, colors::mutedText));
    setTip(_camera, model.cameraOn ? QStringLiteral("Desligar câmera") : QStringLiteral("Ligar câmera"));
    setTip(_leave, model.leaveTip);
}

void HuddleActiveBar::onRecord()
{
    // The check runs on the click as well as through the disabled button, so record toggles only
    // inside a huddle.
    if (_model && _model->inHuddle)
        _chat.toggleHuddleRecording();
}

void HuddleActiveBar::onShare()
{
    // While sharing, a click stops the share. Otherwise the target picker opens under the share
    // button.
    if (_call.state().session.isScreenSharing)
        _call.toggleScreenShare();
    else
        showShareTargetPicker(_share, _call);
}

void HuddleActiveBar::onLeave()
{
    if (!_model)
        return;
    // A huddle is left, and anything else is ended as a direct call; with no model the click does
    // nothing.
    if (_model->inHuddle)
        _chat.leaveHuddle();
    else
        _chat.endDirectCall();
}

void HuddleActiveBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::panel);
    // A 3 px green stripe runs down the left edge, and a 1 px border line runs along the bottom.
    painter.fillRect(QRect(0, 0, 3, height()), colors::onlineGreen);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::border);
}

} // namespace vesk
