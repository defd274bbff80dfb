/*
 * Stacks two pages in one widget: the rounded composer frame with the action button, and the
 * recording bar. The action button sends while there is text and records otherwise. Its mouse
 * presses pass through the event filter, which splits them into long-press, click and right-click
 * handling. The VoiceClipController owns the recording and signals changed, on which
 * refreshRecording switches pages. refreshButton follows both the text flag and the chat state,
 * since a call greys the microphone.
 */
#include "audio_input.h"

#include "features/chat/data/voice_clip_recorder.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "microphone_chooser_sheet.h"
#include "recording_bar.h"
#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>

namespace vesk {

using tulvane::mix;

using namespace vesk::tulvane;

namespace {

constexpr qreal kInputRadius = 26;
constexpr int kAudioButtonSide = 36;
constexpr int kFocusAnimationMs = 180;

// In a call the tooltip explains why the microphone is grey; otherwise it names the click, hold
// and right-click gestures.
QString micTooltip(bool inCall)
{
    if (inCall)
        return QStringLiteral("Não é possível gravar áudio durante uma chamada");
    return QStringLiteral("Clique para gravar áudio (ou segure para PTT)\nBotão direito: Escolher microfone");
}

} // namespace

AudioInput::AudioInput(ChatCubit &chat, PreferencesStore &preferences,
                       std::unique_ptr<VoiceClipRecorder> recorder, VoiceClipController::Timing timing,
                       QWidget *innerRow, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _recorder(std::move(recorder))
    , _pages(new QStackedLayout)
    , _frame(new QWidget(this))
    , _action(new RoundIconButton(ComposerIcons::Glyph::Mic, colors::accent, kAudioButtonSide, _frame))
    , _bar(new RecordingBar(this))
    , _longPress(new QTimer(this))
    , _focusAnimation(new QVariantAnimation(this))
{
    // Created in the body, after _recorder has taken ownership of the recorder, because the
    // controller is given a reference to it.
    _controller = new VoiceClipController(chat, preferences, *_recorder, std::move(timing), this, this);
    _frame->setObjectName(QStringLiteral("composerFrame"));
    auto *row = new QHBoxLayout(_frame);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    row->addWidget(innerRow, 1, Qt::AlignBottom);
    row->addWidget(_action, 0, Qt::AlignBottom);

    // Page 0 is the frame and page 1 the bar; refreshRecording chooses between them.
    setLayout(_pages);
    _pages->addWidget(_frame);
    _pages->addWidget(_bar);

    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    // Holding for kLongPressMs (500 ms) starts the recording and sets the flag, so the click that
    // follows the release does not start it a second time.
    connect(_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        _controller->start();
    });
    _action->installEventFilter(this);
    // Right clicks are handled by the event filter, so the button shows no context menu of its
    // own.
    _action->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(_action, &QAbstractButton::clicked, this, &AudioInput::onActionClicked);

    _focusAnimation->setDuration(kFocusAnimationMs);
    connect(_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _focusAmount = value.toReal();
        update();
    });

    connect(_bar, &RecordingBar::cancelRequested, _controller, [this] { _controller->cancel(); });
    connect(_bar, &RecordingBar::finishRequested, _controller, [this] { _controller->finish(); });
    connect(_controller, &VoiceClipController::changed, this, &AudioInput::refreshRecording);
    connect(&_chat, &ChatCubit::changed, this, &AudioInput::refreshButton);
    // Sets the first look; the object name is still empty here, so no cross-fade runs.
    refreshButton();
    // Starts loading the devices without waiting; openMicrophoneChooser loads them again before it
    // shows the sheet.
    _controller->loadDevices();
}

AudioInput::~AudioInput()
{
    // Ending a recording changes the chat state; this half-gone row must not redraw from it.
    disconnect(&_chat, nullptr, this, nullptr);
    // Deleted in the body, so the controller is gone before _recorder, which it refers to, is
    // destroyed with the other members.
    delete _controller;
    _controller = nullptr;
}

void AudioInput::setHasText(bool hasText)
{
    if (_hasText == hasText)
        return;
    _hasText = hasText;
    refreshButton();
}

void AudioInput::setFocused(bool focused)
{
    if (_focused == focused)
        return;
    _focused = focused;
    // Restarting from the current amount lets a focus change in mid-animation turn back smoothly
    // instead of jumping to 0 or 1.
    _focusAnimation->stop();
    _focusAnimation->setStartValue(_focusAmount);
    _focusAnimation->setEndValue(focused ? 1.0 : 0.0);
    _focusAnimation->start();
}

void AudioInput::refreshButton()
{
    // Send and microphone cross-fade when one takes the other's place; the first look does not.
    const QString shown = _hasText ? QStringLiteral("send_btn") : QStringLiteral("mic_btn");
    if (!_action->objectName().isEmpty() && _action->objectName() != shown)
        _action->beginSwap();
    _action->setObjectName(shown);
    if (_hasText) {
        _action->setGlyph(ComposerIcons::Glyph::ArrowUp, colors::black);
        _action->setGradient(true);
        _action->setToolTip(QStringLiteral("Enviar mensagem (Enter)"));
        _action->setAccessibleName(QStringLiteral("Enviar mensagem"));
        return;
    }
    const bool inCall = _controller->inCall();
    _action->setGradient(false);
    _action->setDisc(colors::transparent);
    _action->setGlyph(ComposerIcons::Glyph::Mic, inCall ? colors::greyIcon : colors::accent);
    _action->setToolTip(micTooltip(inCall));
    _action->setAccessibleName(QStringLiteral("Gravar áudio"));
}

void AudioInput::refreshRecording()
{
    _bar->setSeconds(_controller->seconds());
    QWidget *page = _controller->isRecording() ? static_cast<QWidget *>(_bar) : _frame;
    if (_pages->currentWidget() == page)
        return;
    // Focus is checked before the switch, while the old page is still current.
    const bool hadFocus = _pages->currentWidget() && _pages->currentWidget()->isAncestorOf(focusWidget());
    _pages->setCurrentWidget(page);
    // The bar always takes focus; the frame takes it back only when focus was inside the bar
    // before the switch.
    if (page == _bar || hadFocus)
        page->setFocus(Qt::OtherFocusReason);
}

void AudioInput::onActionClicked()
{
    // With text the button only sends; the recording flags are left alone.
    if (_hasText) {
        Q_EMIT sendRequested();
        return;
    }
    // A long press already started (and its release finished) the recording.
    if (std::exchange(_longPressed, false))
        return;
    // A click during a call does nothing; the grey microphone is the only sign of this.
    if (_controller->inCall())
        return;
    _controller->start();
}

void AudioInput::onActionPressed()
{
    // Each press clears the flag first, so an earlier long press cannot swallow this click.
    _longPressed = false;
    if (!_hasText && !_controller->inCall())
        _longPress->start();
}

void AudioInput::onActionReleased()
{
    // A release before 500 ms stops the timer, and the click handler then starts a recording that
    // lasts until the bar's send or bin. After a long press the release finishes the recording
    // instead.
    _longPress->stop();
    if (_longPressed)
        _controller->finish();
}

bool AudioInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _action)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Both the press and the release of the right button are consumed. Only the release opens
        // the chooser, and only while the microphone is shown and no call is on.
        if (mouse->button() == Qt::RightButton) {
            if (event->type() == QEvent::MouseButtonRelease && !_hasText && !_controller->inCall())
                openMicrophoneChooser();
            return true;
        }
        // Left presses are only observed: the event still goes on to the button, which emits
        // clicked on release.
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress)
                onActionPressed();
            else
                onActionReleased();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> AudioInput::openMicrophoneChooser()
{
    // The widget may be deleted while the devices load; the guard stops the sheet from opening
    // over a deleted parent.
    QPointer<AudioInput> self(this);
    co_await _controller->loadDevices();
    if (!self)
        co_return;
    Q_EMIT chooserOpened(MicrophoneChooserSheet::show(this, *_controller));
}

void AudioInput::paintEvent(QPaintEvent *)
{
    // Nothing is painted while the bar is shown, so the frame's border does not appear around the
    // bar.
    if (_pages->currentWidget() != _frame)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border width grows from 1.0 to 1.4 with focus. At half focus, 0.5, it is 1.2 and the
    // glow's alpha is 0.09.
    const qreal width = 1.0 + 0.4 * _focusAmount;
    if (_focusAmount > 0) {
        QColor glow = colors::accent;
        glow.setAlphaF(0.18 * _focusAmount);
        painter.setPen(QPen(glow, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kInputRadius, kInputRadius);
    }
    painter.setPen(QPen(mix(colors::idleBorder, colors::accent, _focusAmount), width));
    painter.setBrush(colors::panel);
    // Inset by half the pen width beyond the 2 px margin, so the whole stroke stays inside the
    // widget: at full focus 2 + 0.7 = 2.7.
    const qreal inset = 2 + width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kInputRadius,
                            kInputRadius);
}

} // namespace vesk
