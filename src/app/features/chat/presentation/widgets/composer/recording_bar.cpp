/*
 * Builds the recording bar's row (dot, "Gravando", elapsed time, moving waveform, bin and send
 * button) and keeps the time, the wave and the send label in step through setSeconds, which the
 * constructor first calls with 0. The bin and send buttons forward their clicks as cancelRequested
 * and finishRequested. The bar's own key handler gives the same two signals for Esc and for
 * Return.
 */
#include "recording_bar.h"

#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/timeline/audio_waveform.h"
#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_enter_key.h"
#include "tulvane/tulvane_fonts.h"
#include "voice_clip_controller.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vesk {

using namespace vesk::tulvane;

namespace {

constexpr int kBarHeight = 52;
// Half of the 52 px height, so the bar's ends are full semicircles.
constexpr qreal kBarRadius = 26;

// Seven seconds gives "Enviar (7s)".
QString sendLabel(int seconds)
{
    return QStringLiteral("Enviar (") + QString::number(seconds) + QStringLiteral("s)");
}

} // namespace

// The voice clips' waveform across the free width, its played part growing a tenth a second and
// starting again every ten seconds: it shows that something records, not the sound itself.
class RecordingWave : public QWidget
{
public:
    explicit RecordingWave(QWidget *parent)
        : QWidget(parent)
        , _bars(AudioWaveform::barHeights({}, 22, 14))
    {
        setObjectName(QStringLiteral("recordingWave"));
        setMinimumWidth(60);
        setFixedHeight(20);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSeconds(int seconds)
    {
        // The remainder of ten seconds as a share, floored at a tenth: 0 s and 1 s give 0.1, 7 s
        // gives 0.7, and 10 s starts again at 0.1, so the wave is never empty and at most 0.9
        // full. It repaints only on a change.
        const qreal next = std::clamp(qreal(seconds % 10) / 10, 0.1, 1.0);
        if (next != _progress) {
            _progress = next;
            update();
        }
    }
    qreal progress() const { return _progress; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AudioWaveform::paint(painter, QRectF(rect()), _bars, _progress, AudioWaveform::Knob::rest);
    }

private:
    QList<qreal> _bars;
    // Matches what setSeconds gives for 0 s.
    qreal _progress = 0.1;
};

RecordingBar::RecordingBar(QWidget *parent)
    : QWidget(parent)
    , _elapsed(new QLabel(this))
    , _cancel(new RoundIconButton(ComposerIcons::Glyph::Delete, colors::recordingRed, 36, this))
    , _send(new QPushButton(this))
{
    setObjectName(QStringLiteral("recordingBar"));
    setFixedHeight(kBarHeight);
    setFocusPolicy(Qt::StrongFocus);

    auto *dot = new QLabel(this);
    dot->setPixmap(ComposerIcons::pixmap(ComposerIcons::Glyph::Record, colors::recordingRed, 14));
    auto *title = new QLabel(QStringLiteral("Gravando"), this);
    title->setFont(TulvaneFonts::font(14, QFont::DemiBold));
    QPalette text = title->palette();
    text.setColor(QPalette::WindowText, colors::recordingRed);
    title->setPalette(text);

    // The system's fixed-width font keeps the clock from changing width as its digits change.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    _elapsed->setFont(mono);
    _elapsed->setObjectName(QStringLiteral("recordingElapsed"));
    _elapsed->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 6px;"
                                           " padding: 2px 6px; }")
                                .arg(colors::white.name(), colors::page.name()));

    _wave = new RecordingWave(this);

    _cancel->setToolTip(QStringLiteral("Cancelar gravação"));
    _cancel->setAccessibleName(QStringLiteral("Cancelar gravação"));
    _send->setIcon(ComposerIcons::icon(ComposerIcons::Glyph::Send, colors::black));
    _send->setCursor(Qt::PointingHandCursor);
    _send->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: 18px;"
                                        " padding: 8px 16px; font-weight: 600; }"
                                        "QPushButton:focus { border: 2px solid %3; }")
                             .arg(colors::accent.name(), colors::black.name(), colors::white.name()));
    _send->setFixedHeight(36);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(dot);
    row->addWidget(title);
    row->addWidget(_elapsed);
    // Stretch 1 gives the wave all spare width; the other widgets keep their size.
    row->addWidget(_wave, 1);
    row->addWidget(_cancel);
    row->addWidget(_send);
    // Focus given to the bar moves to the send button.
    setFocusProxy(_send);
    // Return presses the focused button, as Space does (the bin, a round button, throws the clip away
    // by itself).
    clickOnEnter(_send);

    // Button clicks become the bar's own signals, so owners connect to the bar alone.
    connect(_cancel, &QAbstractButton::clicked, this, &RecordingBar::cancelRequested);
    connect(_send, &QPushButton::clicked, this, &RecordingBar::finishRequested);
    // Fills the labels and the wave before the bar is first shown: "Enviar (0s)" and a tenth of
    // the wave.
    setSeconds(0);
}

void RecordingBar::setSeconds(int seconds)
{
    _elapsed->setText(VoiceClipController::elapsedText(seconds));
    _wave->setSeconds(seconds);
    _send->setText(sendLabel(seconds));
}

qreal RecordingBar::waveProgress() const
{
    return _wave->progress();
}

QString RecordingBar::elapsedText() const
{
    return _elapsed->text();
}

void RecordingBar::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels without passing the key on.
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelRequested();
        return;
    }
    // The bar's buttons take Return themselves: it arrives here only with none of them focused.
    if (isPlainEnterPress(event)) {
        Q_EMIT finishRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = colors::recordingRed;
    border.setAlphaF(0.6);
    // The outline is inset by half its 1.4 px width, so the red border at 60 % opacity is not
    // clipped at the widget's edge.
    painter.setPen(QPen(border, 1.4));
    painter.setBrush(colors::panel);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), kBarRadius, kBarRadius);
}

} // namespace vesk
