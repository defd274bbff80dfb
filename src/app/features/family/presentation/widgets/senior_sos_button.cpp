/*
 * Shows one of three views of the SOS holder's state and swaps them whenever the holder changes.
 * While idle or resolved it is a single button that starts the countdown. While triggering it is
 * the countdown with cancel and register-now buttons. While active or acknowledged it is a banner
 * with an end button. The buttons only call the holder; the view itself changes only when the
 * holder's changed signal reaches rebuild, which replaces the single child held in `_view` and
 * records the status it drew.
 */
#include "senior_sos_button.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "features/family/presentation/sos_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

SeniorSosButton::SeniorSosButton(SosCubit &sos, QString memberId, QString memberName, QWidget *parent)
    : QWidget(parent)
    , _sos(sos)
    , _memberId(std::move(memberId))
    , _memberName(std::move(memberName))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("seniorSosButton"));
    _layout->setContentsMargins(0, 0, 0, 0);
    // Every change of the holder rebuilds. The direct call right after fills the still-empty
    // layout from the current state, so the widget never starts blank.
    connect(&_sos, &SosCubit::changed, this, &SeniorSosButton::rebuild);
    rebuild();
}

void SeniorSosButton::rebuild()
{
    // On the first call `_view` is null, so the early return above can never skip it and a view is
    // always built.
    const SosState &state = _sos.state();
    // The countdown redraws only its number; the other views stay as they are for the same status.
    if (_view && _shownStatus == state.status && state.status != ZorpSosAlertStatusEnum::triggering)
        return;
    // Must be read before the old view is discarded. Afterwards the focused widget is gone, and
    // the new view could not learn that the keyboard was inside this control.
    const bool hadFocus = _view && _view->isAncestorOf(focusWidget());
    QWidget *next = nullptr;
    // Each status maps to exactly one builder. For example, a countdown that goes from 3 to 2
    // keeps the status triggering, yet it still comes here and gets a fresh view showing 2,
    // because the check above exempts that status.
    switch (state.status) {
    case ZorpSosAlertStatusEnum::triggering:
        next = countdownView(state.countdownSeconds);
        break;
    case ZorpSosAlertStatusEnum::active:
        next = bannerView(false);
        break;
    case ZorpSosAlertStatusEnum::acknowledged:
        next = bannerView(true);
        break;
    case ZorpSosAlertStatusEnum::idle:
    case ZorpSosAlertStatusEnum::resolved:
        next = idleView();
        break;
    }
    // The old view leaves the layout before it is discarded, so the column never holds two views
    // at once.
    if (_view) {
        _layout->removeWidget(_view);
        family::discard(_view);
    }
    _view = next;
    // Remembered so the next change can tell whether anything besides the countdown number needs
    // redrawing.
    _shownStatus = state.status;
    _layout->addWidget(next);
    // Shown now, not on the layout's next pass: no frame goes by without a view.
    next->show();
    // Keyboard users keep their place: the focus moves to the new view's first button.
    if (hadFocus) {
        // The first button found among the new view's children takes the focus. When none is
        // found, the focus is left where it is.
        if (auto *button = next->findChild<QAbstractButton *>())
            button->setFocus(Qt::OtherFocusReason);
    }
}

// While idle or resolved, the button is the whole view. Pressing it starts the countdown for the
// member this widget was built for.
QWidget *SeniorSosButton::idleView()
{
    auto *button
        = new QPushButton(FamilyIcons::emergency(colors::white), QStringLiteral("PEDIR AJUDA (SOS)"));
    button->setObjectName(QStringLiteral("sosIdleButton"));
    button->setIconSize(QSize(36, 36));
    button->setFixedHeight(68);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(tulvane::TulvaneFonts::font(20, QFont::Black));
    // The selectors name the button by its object name, so the style reaches only this button. The
    // white (%2) serves both as the text colour and as the thicker border shown on focus.
    button->setStyleSheet(QStringLiteral("QPushButton#sosIdleButton { background-color: %1; color: %2;"
                                         " border: 2px solid %3; border-radius: 20px; }"
                                         "QPushButton#sosIdleButton:hover { background-color: %4; }"
                                         "QPushButton#sosIdleButton:focus { border: 3px solid %2; }")
                              .arg(family::css(colors::dangerRed), family::css(colors::white),
                                   family::css(colors::badgeRed), family::css(colors::sosSendRed)));
    // The lambda runs with this widget as its context, so the connection goes away together with
    // the button or this widget.
    connect(button, &QPushButton::clicked, this, [this] { _sos.startSosCountdown(_memberId, _memberName); });
    return button;
}

// Built anew on every tick, with `seconds` taken from the holder's state at that moment.
QWidget *SeniorSosButton::countdownView(int seconds)
{
    QFrame *frame = family::card("sosCountdown", colors::sosDarkRed, colors::badgeRed, 20, 2);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    QLabel *number = family::emojiBadge(QString::number(seconds), 32, 60, colors::dangerRed, 30);
    number->setObjectName(QStringLiteral("sosSeconds"));
    number->setFont(tulvane::TulvaneFonts::font(32, QFont::Black));
    // The badge's text colour is set through the palette to white, over the badge's red fill.
    QPalette palette = number->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    number->setPalette(palette);
    top->addWidget(number);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = family::label(QStringLiteral("Registrando o alerta neste aparelho..."), 19, QFont::Bold,
                                  colors::white, true);
    title->setObjectName(QStringLiteral("sosCountdownTitle"));
    texts->addWidget(title);
    texts->addWidget(family::label(QStringLiteral("Se foi sem querer, toque em Cancelar abaixo"), 14,
                                   QFont::Normal, colors::failureText, true));
    top->addLayout(texts, 1);
    column->addLayout(top);
    // One above the other: side by side, a small window cuts their large texts.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    QPushButton *cancel
        = family::filledButton(QStringLiteral("CANCELAR"), FamilyIcons::close(colors::sosDarkRed),
                               colors::white, colors::sosDarkRed, 14, 52);
    cancel->setObjectName(QStringLiteral("sosCancelButton"));
    QPushButton *now = family::filledButton(QStringLiteral("REGISTRAR JÁ"), QIcon(), colors::sosSendRed,
                                            colors::white, 14, 52);
    now->setObjectName(QStringLiteral("sosSendNowButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(now);
    column->addLayout(buttons);
    // Cancel asks the holder to stop the countdown. Register-now skips the wait and passes the
    // member's id and name, as the idle button does.
    connect(cancel, &QPushButton::clicked, this, [this] { _sos.cancelSosCountdown(); });
    connect(now, &QPushButton::clicked, this, [this] { _sos.triggerImmediately(_memberId, _memberName); });
    return frame;
}

// The acknowledged flag picks the green card with the check icon; otherwise the view uses the red
// card with the sensors icon. Both kinds of banner carry the same end button.
QWidget *SeniorSosButton::bannerView(bool acknowledged)
{
    QFrame *frame = acknowledged
        ? family::card("sosBanner", colors::sosAcknowledged, colors::emerald, 20, 2)
        : family::card("sosBanner", colors::sosRaisedRed, colors::recordingRed, 20, 2);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(
        (acknowledged ? FamilyIcons::checkCircle(colors::white) : FamilyIcons::sensors(colors::white))
            .pixmap(QSize(40, 40), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = family::label(acknowledged ? QStringLiteral("Alerta visto neste aparelho")
                                               : QStringLiteral("Alerta SOS registrado neste aparelho"),
                                  19, QFont::Bold, colors::white, true);
    title->setObjectName(QStringLiteral("sosBannerTitle"));
    texts->addWidget(title);
    QLabel *text = family::label(
        acknowledged ? QStringLiteral("O alerta foi marcado como visto no Vesk Família deste aparelho.")
                     : QStringLiteral("Ninguém foi avisado automaticamente. Em emergência, ligue 192 (SAMU) "
                                      "ou 190 (Polícia)."),
        15, QFont::Medium, colors::white, true);
    text->setObjectName(QStringLiteral("sosBannerText"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    QToolButton *end
        = family::iconButton(FamilyIcons::cancel(colors::white), QStringLiteral("Encerrar SOS"), 48, 30);
    end->setObjectName(QStringLiteral("sosEndButton"));
    row->addWidget(end, 0, Qt::AlignVCenter);
    // Ending the alert gives a selection haptic and then asks the holder to resolve. The view goes
    // back to the idle button only once the holder reports the new status.
    connect(end, &QToolButton::clicked, this, [this] {
        PlatformHapticsService::instance().selectionClick();
        _sos.resolve();
    });
    return frame;
}

} // namespace vesk
