/*
 * Shows a debug panel with one text line each for screen, camera and audio stats, plus a button
 * that uploads diagnostic logs. setInputs() keeps the latest frame stats and the previous sample,
 * so the bitrates can be worked out from two samples, and then calls render(). render() rebuilds
 * every line and the button's label, state and colours from the fields, so every change of state
 * goes through it. sendLog() sets the sending state, uploads the current log and then the previous
 * one, and reports through finishSend().
 */
#include "call_debug_stats_overlay.h"

#include "call_stats_text.h"
#include "core/log.h"
#include "core/outcome.h"
#include "core/services/diagnostic_log_service.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace callColors = tulvane::call;

QString labelStyle(const QColor &colour)
{
    return QStringLiteral("color: %1; background: transparent;").arg(callColors::css(colour));
}

// Gives an invalid variant when the stats are not a map or lack that stream, and the text helpers
// receive that as is.
QVariant statsOf(const QVariant &frameStats, const QString &kind)
{
    return frameStats.typeId() == QMetaType::QVariantMap ? frameStats.toMap().value(kind) : QVariant();
}

} // namespace

// The three stat labels are built in the initializer list by row(), which parents them to this
// widget. The send label is a child of the button so that it wraps inside it.
CallDebugStatsOverlay::CallDebugStatsOverlay(std::shared_ptr<const DiagnosticLogService> logService,
                                             QWidget *parent)
    : QWidget(parent)
    , _logService(std::move(logService))
    , _screen(row())
    , _camera(row())
    , _audio(row())
    , _send(new QPushButton(this))
    , _sendLabel(new QLabel(_send))
{
    setObjectName(QStringLiteral("callDebugStats"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *header = new QLabel(QStringLiteral("🐞 Stats for Nerds"), this);
    header->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    header->setStyleSheet(labelStyle(callColors::title));
    column->addWidget(header);
    for (QLabel *line : {_screen, _camera, _audio})
        column->addWidget(line);

    _send->setObjectName(QStringLiteral("sendLogButton"));
    _send->setCursor(Qt::PointingHandCursor);
    _send->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1;"
                                        " border-radius: 8px; }"
                                        "QPushButton:focus { border: 2px solid %2; }"
                                        "QPushButton:disabled { border-color: %3; }")
                             .arg(callColors::css(callColors::controlActive),
                                  callColors::css(callColors::title),
                                  callColors::css(callColors::statsBorder)));
    auto *inside = new QHBoxLayout(_send);
    inside->setContentsMargins(10, 6, 10, 6);
    _sendLabel->setWordWrap(true);
    _sendLabel->setTextFormat(Qt::PlainText);
    _sendLabel->setAlignment(Qt::AlignCenter);
    // Lets clicks on the label fall through to the button underneath it.
    _sendLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _sendLabel->setFont(tulvane::TulvaneFonts::font(12, QFont::Medium));
    inside->addWidget(_sendLabel);
    column->addSpacing(4);
    column->addWidget(_send);
    connect(_send, &QPushButton::clicked, this, [this] { sendLog(); });
    render();
}

QLabel *CallDebugStatsOverlay::row()
{
    auto *line = new QLabel(this);
    line->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    line->setFont(mono);
    line->setWordWrap(true);
    return line;
}

// A new revision shifts the current sample into _previous, but not while _revision is still zero,
// which counts as no sample yet. Repeating the same revision keeps both samples and only updates
// the email and redraws.
void CallDebugStatsOverlay::setInputs(quint64 revision, const QVariant &frameStats, const QString &myEmail)
{
    if (revision != _revision) {
        if (_revision)
            _previous = _current;
        _revision = revision;
        _current = frameStats;
    }
    _email = myEmail;
    render();
}

void CallDebugStatsOverlay::render()
{
    _screen->setText(
        CallStatsText::streamLine(QStringLiteral("Tela"), statsOf(_current, QStringLiteral("screen")),
                                  CallStatsText::bitrateKbps(QStringLiteral("screen"), _current, _previous)));
    _camera->setText(
        CallStatsText::streamLine(QStringLiteral("Câmera"), statsOf(_current, QStringLiteral("camera")),
                                  CallStatsText::bitrateKbps(QStringLiteral("camera"), _current, _previous)));
    const QVariant audio = statsOf(_current, QStringLiteral("audio"));
    _audio->setText(CallStatsText::audioLine(
        audio, CallStatsText::bitrateKbps(QStringLiteral("audio"), _current, _previous)));
    _screen->setStyleSheet(labelStyle(callColors::statsText));
    _camera->setStyleSheet(labelStyle(callColors::statsText));
    _audio->setStyleSheet(
        labelStyle(CallStatsText::audioHasErrors(audio) ? callColors::statsError : callColors::statsText));

    // The label's priority is sending first, then the last result, then the default text.
    QString label = QStringLiteral("Enviar log pra VPS");
    if (_sending)
        label = QStringLiteral("Enviando…");
    else if (_result)
        label = *_result;
    _sendLabel->setText(label);
    _send->setAccessibleName(label);
    // With no email there is nothing to label the upload with, so the button is disabled and
    // greyed out.
    _send->setEnabled(!_email.isEmpty());
    _sendLabel->setStyleSheet(
        labelStyle(_email.isEmpty() ? callColors::secondaryText : callColors::controlActive));
    // Caps the label at two lines plus 2 pixels, so a long failure message cannot make the button
    // grow.
    _sendLabel->setMaximumHeight(2 * _sendLabel->fontMetrics().lineSpacing() + 2);
}

QCoro::Task<void> CallDebugStatsOverlay::sendLog()
{
    // _sending blocks a second upload while one is in flight.
    if (_email.isEmpty() || _sending || !_logService)
        co_return;
    _sending = true;
    _result.reset();
    render();
    const QPointer<CallDebugStatsOverlay> self(this);
    // The service and the label are held here, so the upload goes on when the overlay is closed.
    const std::shared_ptr<const DiagnosticLogService> service = _logService;
    const QString label = _email;
    const Outcome<QString> current = co_await service->sendCurrentLog(label);
    // The previous run's log is a bonus: its failure is not reported.
    const Outcome<std::optional<QString>> previous = co_await service->sendPreviousLogIfAny(label);
    Q_UNUSED(previous);
    // The outcome shown depends only on the current log's upload.
    if (current.ok()) {
        if (self)
            self->finishSend(QString::fromUtf8("Enviado ✓"));
        co_return;
    }
    logLine("CallDebugStatsOverlay", QString::fromLatin1("send log failed: ") + current.error());
    // When the overlay is gone, the failure is only logged. _sending and the result stay unset on
    // the destroyed object.
    if (self)
        self->finishSend(QString::fromLatin1("Falhou: ") + current.error());
}

void CallDebugStatsOverlay::finishSend(const QString &result)
{
    _result = result;
    _sending = false;
    render();
}

void CallDebugStatsOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(callColors::statsBorder, 1));
    painter.setBrush(callColors::statsPanel);
    // Inset by half a pixel so the 1-pixel border is drawn fully inside the widget's rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace vesk
