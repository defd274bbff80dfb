/*
 * Shows a call's title, status and controls, and passes the controls' clicks to
 * CallControlWindowModel. Each of the six buttons is wired to a model action. refresh reads the
 * model's snapshot and sets every icon, tooltip and visibility, so it must be called again
 * whenever the model changes. resizeEvent moves the controls onto their own line when one line is
 * too narrow, and back again when it fits. An event filter installed on every control turns Return
 * and Enter into clicks.
 */
#include "call_control_bar.h"

#include "call_control_layout.h"
#include "call_control_window_model.h"
#include "features/call/presentation/widgets/call_icons.h"
#include "features/call/presentation/widgets/elapsed_time_text.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_drawn_icon.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

using Icon = CallIcons::Kind;
namespace callColors = tulvane::call;

// 38 px buttons with the stylesheet's 19 px border radius render as circles.
constexpr int kBarButton = 38;

// The bug emoji is drawn at full opacity while stats are shown and at 40% otherwise.
QIcon bugIcon(bool opaque)
{
    return tulvaneDrawnIcon([opaque](QPainter &painter) {
        painter.setOpacity(opaque ? 1.0 : 0.4);
        painter.setFont(tulvane::TulvaneFonts::font(16));
        painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("🐞"));
    });
}

// The fixed 36 px size and 18 px radius make the badge a circle.
QLabel *speakerBadge(QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(CallIcons::icon(Icon::speaker, callColors::speakerIcon).pixmap(20, 20));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;")
                             .arg(callColors::css(callColors::speakerBadge)));
    return badge;
}

} // namespace

CallControlBar::CallControlBar(CallControlWindowModel &model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _title(new tulvane::TulvaneElidedLabel(this))
    , _statusRow(new QHBoxLayout)
    , _elapsed(new ElapsedTimeText(QDateTime(), this))
    , _recording(new QLabel(this))
{
    setObjectName(QStringLiteral("callControlBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#callControlBar { background: %1; }"
                                 "QToolButton { border: none; border-radius: 19px; background: transparent; }"
                                 "QToolButton:hover { background: %2; }"
                                 "QToolButton:focus { border: 2px solid %3; }")
                      .arg(callColors::css(callColors::barBackground),
                           callColors::css(callColors::controlHover),
                           callColors::css(callColors::controlFocus)));

    // Spaced so the whole bar fits a window as narrow as the main window's smallest; there the controls
    // take a line of their own under the title.
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(12, 8, 12, 8);
    lines->setSpacing(6);
    _row = new QHBoxLayout;
    _row->setSpacing(6);
    lines->addLayout(_row);
    // The speaker badge is item 0 of _row; resizeEvent reads its width through itemAt(0).
    _row->addWidget(speakerBadge(this));

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    _title->setObjectName(QStringLiteral("callTitle"));
    _title->setFont(tulvane::TulvaneFonts::font(15, QFont::DemiBold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::title)));
    // The small minimum width lets the title shrink in narrow windows instead of pushing the
    // controls out.
    _title->setMinimumWidth(24);
    column->addWidget(_title);
    _statusRow->setSpacing(8);
    _elapsed->setObjectName(QStringLiteral("callTime"));
    _elapsed->setFont(tulvane::TulvaneFonts::font(12));
    _elapsed->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::secondaryText)));
    _statusRow->addWidget(_elapsed);
    _recording->setObjectName(QStringLiteral("recordingBadge"));
    // Plain text keeps the badge text from being read as markup.
    _recording->setTextFormat(Qt::PlainText);
    _recording->setFont(tulvane::TulvaneFonts::font(11, QFont::DemiBold));
    _recording->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
            .arg(callColors::css(callColors::recordingText), callColors::css(callColors::recordingBadge)));
    _statusRow->addWidget(_recording);
    _statusRow->addStretch(1);
    column->addLayout(_statusRow);
    _row->addLayout(column, 1);

    _controls = new QHBoxLayout;
    _controls->setSpacing(4);
    _record = control();
    _mic = control();
    _share = control();
    _camera = control();
    _stats = control();
    _hangup = control();
    // Layout order and the tab order below both follow the same sequence.
    for (QToolButton *button : {_record, _mic, _share, _camera, _stats, _hangup})
        _controls->addWidget(button);
    _row->addLayout(_controls);
    setTabOrder(_record, _mic);
    setTabOrder(_mic, _share);
    setTabOrder(_share, _camera);
    setTabOrder(_camera, _stats);
    setTabOrder(_stats, _hangup);

    connect(_record, &QToolButton::clicked, &_model, &CallControlWindowModel::toggleHuddleRecording);
    connect(_mic, &QToolButton::clicked, &_model, &CallControlWindowModel::toggleMic);
    // Screen share passes the button itself to the model rather than connecting straight to a
    // slot.
    connect(_share, &QToolButton::clicked, this, [this] { _model.handleScreenSharePressed(_share); });
    connect(_camera, &QToolButton::clicked, &_model, &CallControlWindowModel::toggleCameraVideo);
    connect(_stats, &QToolButton::clicked, &_model, &CallControlWindowModel::toggleStats);
    connect(_hangup, &QToolButton::clicked, &_model, &CallControlWindowModel::hangup);
    // The first refresh shows the share button.
    refresh(true);
}

void CallControlBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QMargins margins = layout()->contentsMargins();
    // This is the width one line needs: margins, badge, spacings, the title's size hint and the
    // controls. With six visible buttons the controls take 6·38 + 5·4 = 248, so the total is 12 +
    // 36 + 6 + title + 6 + 248 + 12 = 320 + title.
    const int oneLine = margins.left() + _row->itemAt(0)->sizeHint().width() + _row->spacing()
        + _title->sizeHint().width() + _row->spacing() + _controls->sizeHint().width() + margins.right();
    const bool apart = width() < oneLine;
    // _controls has _row as its parent only while on the title's line; when already placed
    // correctly, nothing moves.
    if (apart == (_controls->parent() != _row))
        return;
    auto *lines = static_cast<QVBoxLayout *>(layout());
    if (apart) {
        // The stretch inserted at index 0 pushes the controls to the right of their own line.
        _row->removeItem(_controls);
        _controls->insertStretch(0, 1);
        lines->addLayout(_controls);
    } else {
        lines->removeItem(_controls);
        // That leading stretch is removed and its spacer item deleted before the controls rejoin
        // _row.
        delete _controls->takeAt(0);
        _row->addLayout(_controls);
    }
}

QToolButton *CallControlBar::control()
{
    auto *button = new QToolButton(this);
    button->setFixedSize(kBarButton, kBarButton);
    button->setIconSize(QSize(22, 22));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The filter set here is what lets eventFilter treat its watched object as a QToolButton.
    button->installEventFilter(this);
    return button;
}

void CallControlBar::setState(QToolButton *button, const QIcon &icon, const QString &tip)
{
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

// showShare sets only the share button's visibility; its icon and tooltip still follow
// isScreenSharing.
void CallControlBar::refresh(bool showShare)
{
    const QVariantMap &snapshot = _model.snapshot();
    // A direct call is titled with the peer's name.
    _title->setFullText(tulvane::isolatedName(_model.title()));
    // startedAt is parsed as ISO with milliseconds. An invalid or missing value hides the timer
    // and leaves its previous start unchanged.
    const QDateTime started = QDateTime::fromString(
        CallControlLayout::text(snapshot, QStringLiteral("startedAt")), Qt::ISODateWithMs);
    if (started.isValid())
        _elapsed->setStart(started);
    _elapsed->setVisible(started.isValid());
    const QString badge = CallControlLayout::recordingBadge(snapshot);
    _recording->setText(badge);
    // The recording badge is shown only while CallControlLayout returns non-empty text.
    _recording->setVisible(!badge.isEmpty());

    const bool recording = snapshot.value(QStringLiteral("isHuddleRecording")).toBool();
    if (recording)
        setState(_record, CallIcons::icon(Icon::recordRing, callColors::controlAlarm),
                 QStringLiteral("Parar gravação e gerar Ata por IA"));
    else
        setState(_record, CallIcons::icon(Icon::recordOutline, callColors::controlActive),
                 QStringLiteral("Gravar Huddle (Ata por IA)"));

    if (snapshot.value(QStringLiteral("isMicMuted")).toBool())
        setState(_mic, CallIcons::icon(Icon::micOff, callColors::controlAlarm), QStringLiteral("Desmutar"));
    else
        setState(_mic, CallIcons::icon(Icon::mic, callColors::controlActive), QStringLiteral("Mutar"));

    _share->setVisible(showShare);
    if (_model.isScreenSharing())
        setState(_share, CallIcons::icon(Icon::stopShare, callColors::controlSharing),
                 QStringLiteral("Parar Tela"));
    else
        setState(_share, CallIcons::icon(Icon::screenShare, callColors::controlIdle),
                 QStringLiteral("Compartilhar Tela (escolher tela ou janela)"));

    if (snapshot.value(QStringLiteral("isCameraOn")).toBool())
        setState(_camera, CallIcons::icon(Icon::camera, callColors::controlActive),
                 QStringLiteral("Desligar câmera"));
    else
        setState(_camera, CallIcons::icon(Icon::cameraOff, callColors::controlIdle),
                 QStringLiteral("Ligar câmera"));

    // The stats tooltip never changes; only the icon's opacity shows the state.
    setState(_stats, bugIcon(_model.showStats()), QStringLiteral("Stats for Nerds"));
    setState(_hangup, CallIcons::icon(Icon::hangUp, callColors::controlAlarm), QStringLiteral("Encerrar"));
}

bool CallControlBar::eventFilter(QObject *watched, QEvent *event)
{
    // Enter presses a focused control as Space does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QToolButton *>(watched)->click();
            // Returning true consumes the key so it goes no further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
