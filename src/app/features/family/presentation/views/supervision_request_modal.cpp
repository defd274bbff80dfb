/*
 * Shows the dependent a dialog for a supervision level its manager asked for. checkAndShow asks
 * the auth holder for the pending requests, checks the first one with parse and opens the modal
 * through the overlay over the given widget. Both buttons lead to answer, which first closes the
 * enclosing layer with 1 for accept or 0 for reject and then sends the answer with the request id
 * to the auth holder.
 */
#include "supervision_request_modal.h"

#include "app_scope.h"
#include "core/log.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/family/presentation/widgets/family_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Neither a barrier click nor Esc closes the layer, so only the two buttons end it; focus starts
// on "Aceitar".
tulvane::TulvaneModalLayer *openDialog(AuthCubit &auth, SupervisionRequestModal::Request request,
                                       QWidget *over)
{
    auto *dialog = new SupervisionRequestModal(auth, std::move(request));
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::panel;
    options.dismissOnBarrierClick = false;
    options.closeOnEscape = false;
    options.initialFocus = dialog->acceptButton();
    return tulvane::TulvaneOverlay::of(over).showDialog(dialog, options);
}

// Logs only a fixed text and nothing from the rejected entry.
void logMalformed()
{
    logLine("SupervisionRequestModal", QStringLiteral("malformed supervision request ignored"));
}

} // namespace

SupervisionRequestModal::SupervisionRequestModal(AuthCubit &auth, Request request, QWidget *parent)
    : QWidget(parent)
    , _auth(auth)
    , _request(std::move(request))
{
    setObjectName(QStringLiteral("supervisionRequestModal"));
    setMinimumWidth(380);
    setMaximumWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(
        family::label(QStringLiteral("Pedido de supervisão"), 19, QFont::Bold, colors::white, true));
    // parse has already checked that the level is an integer, so this prints a whole number such
    // as "3".
    QLabel *text
        = family::label(QStringLiteral("Seu responsável pediu para mudar seu nível de supervisão para o "
                                       "nível ")
                            + QString::number(_request.requestedLevel) + QStringLiteral(". Você aceita?"),
                        15, QFont::Normal, colors::nearWhite, true);
    text->setObjectName(QStringLiteral("supervisionText"));
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _reject = family::textButton(QStringLiteral("Recusar"), QIcon(), colors::recordingRed, 15);
    _reject->setObjectName(QStringLiteral("supervisionReject"));
    _accept
        = family::filledButton(QStringLiteral("Aceitar"), QIcon(), colors::familyBlue, colors::white, 10, 40);
    _accept->setObjectName(QStringLiteral("supervisionAccept"));
    buttons->addWidget(_reject);
    buttons->addWidget(_accept);
    column->addLayout(buttons);
    // Both buttons go through answer, which closes the layer before it sends anything.
    connect(_reject, &QPushButton::clicked, this, [this] { answer(false); });
    connect(_accept, &QPushButton::clicked, this, [this] { answer(true); });
}

std::optional<SupervisionRequestModal::Request> SupervisionRequestModal::parse(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QStringLiteral("requestId"));
    const QJsonValue level = entry.value(QStringLiteral("requestedLevel"));
    // A missing key gives an undefined value, which fails these checks the same way a wrong type
    // does.
    if (!id.isString() || !level.isDouble())
        return std::nullopt;
    const double number = level.toDouble();
    // Rejects fractions: 2.5 floors to 2, which is not 2.5, so it gives none; 3.0 passes and
    // becomes 3.
    if (std::floor(number) != number)
        return std::nullopt;
    return Request {id.toString(), int(number)};
}

void SupervisionRequestModal::answer(bool accept)
{
    // A layer that is already finished stops a second click from sending a second answer. With no
    // enclosing layer the answer is still sent.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this)) {
        if (layer->isFinished())
            return;
        layer->dismiss(accept ? 1 : 0);
    }
    // Not awaited, and its outcome is not shown.
    _auth.respondSupervisionLevel(accept, _request.requestId);
}

QCoro::Task<> SupervisionRequestModal::checkAndShow(AppScope &scope, QWidget *over)
{
    // The widget can be destroyed while the request is awaited; the QPointer becomes null instead
    // of dangling.
    QPointer<QWidget> screen(over);
    AuthCubit &auth = scope.authCubit();
    // When signed out, nothing is asked and nothing is shown.
    if (!auth.state().isAuthenticated())
        co_return;
    Outcome<QList<QJsonObject>> pending = co_await auth.pendingSupervisionRequests();
    // The screen is checked only after the await, because it may have closed or been hidden in the
    // meantime.
    if (!pending.ok() || pending.value().isEmpty() || !screen || !screen->isVisible())
        co_return;
    // Only the first pending request is shown; this call ignores the rest.
    const std::optional<Request> request = parse(pending.value().first());
    if (!request) {
        logMalformed();
        co_return;
    }
    // The returned layer is not used, and the coroutine ends as soon as the dialog is open.
    openDialog(auth, *request, screen);
}

} // namespace vesk
