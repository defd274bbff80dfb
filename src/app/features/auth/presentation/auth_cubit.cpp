/*
 * Turns the repository's answers into AuthState values that the views watch. Each restore, login,
 * pairing or sign-out calls beginAttempt, and its awaited answer is applied only while that number
 * is still _attempt, so a slow login cannot overwrite a newer sign-out. Profile and photo updates
 * begin no attempt: they remember the current attempt and user id and go through applySession,
 * which drops the answer if either changed. Every method that awaits holds a QPointer and checks
 * it before touching the cubit, which may be destroyed while a call is pending. The supervision
 * and look-up calls are passed straight to the repository.
 */
#include "auth_cubit.h"

#include "core/log.h"

#include <QPointer>

namespace vesk {

// The repository is held by reference, so it must outlive the cubit.
AuthCubit::AuthCubit(AuthRepository &repository, QObject *parent)
    : Cubit<AuthState>(AuthState::initial(), parent)
    , _repository(repository)
{ }

// QString::remove drops every occurrence of the prefix from the by-value copy, so "Exception:
// Timeout" becomes "Timeout".
QString AuthCubit::failureText(QString description)
{
    return description.remove(QStringLiteral("Exception: "));
}

// Fails if any attempt began after this one, or if the signed-in user id differs, as after signing
// out and in as someone else.
bool AuthCubit::isCurrent(quint64 attempt, const QString &userId) const
{
    return attempt == _attempt && state().isAuthenticated() && state().session->id == userId;
}

void AuthCubit::logRestore(const RestoredSession &restored)
{
    // The default covers both nothing stored and the server not reached, since neither sets
    // session or refused.
    QString what = QStringLiteral("no valid stored session, falling back to login");
    if (restored.session)
        what = QStringLiteral("restored session for ") + restored.session->email;
    else if (restored.refused)
        what = QStringLiteral("the server refused the stored session, falling back to login");
    logLine("AuthCubit", QStringLiteral("checkAuthStatus: ") + what);
}

void AuthCubit::publish(const Outcome<UserSessionEntity> &outcome)
{
    // A failure's text goes through failureText before it reaches the views.
    if (outcome.ok())
        emit(AuthState::authenticated(outcome.value()));
    else
        emit(AuthState::failure(failureText(outcome.error())));
}

void AuthCubit::applySession(quint64 attempt, const QString &userId, const UserSessionEntity &updated,
                             const char *what)
{
    // The name in what only labels the log line.
    if (!isCurrent(attempt, userId)) {
        logLine("AuthCubit",
                QStringLiteral("%1: late answer dropped, the session changed meanwhile")
                    .arg(QLatin1String(what)));
        return;
    }
    emit(AuthState::authenticated(updated));
}

QCoro::Task<void> AuthCubit::checkAuthStatus()
{
    // Starting an attempt here makes a login that begins during the restore win over the restore's
    // answer.
    const quint64 attempt = beginAttempt();
    QPointer<AuthCubit> self(this);
    emit(AuthState::loading());
    const RestoredSession restored = co_await _repository.restoreSession();
    // Members must not be touched once the cubit has been destroyed during the wait.
    if (!self)
        co_return;
    // The result is logged even when a newer attempt makes it moot.
    logRestore(restored);
    if (attempt != _attempt)
        co_return;
    if (restored.session)
        emit(AuthState::authenticated(*restored.session));
    else if (restored.refused)
        emit(AuthState::sessionEnded());
    else
        emit(AuthState::unauthenticated());
}

QCoro::Task<void> AuthCubit::login(QString email, QString password)
{
    const quint64 attempt = beginAttempt();
    // The attempt is begun before this check, so a blank e-mail (for example "  ") or an empty
    // password also voids any pending sign-in answer, with no server call.
    if (email.trimmed().isEmpty() || password.isEmpty()) {
        emit(AuthState::failure(QStringLiteral("Preencha seu e-mail e senha.")));
        co_return;
    }
    QPointer<AuthCubit> self(this);
    emit(AuthState::loading());
    const auto outcome = co_await _repository.login(email, password);
    if (!self)
        co_return;
    // A second login, a restore or a sign-out started during the wait; its state must stand.
    if (attempt != _attempt) {
        logLine("AuthCubit", QStringLiteral("login: late answer dropped"));
        co_return;
    }
    publish(outcome);
}

QCoro::Task<void> AuthCubit::redeemPairing(QString code)
{
    const quint64 attempt = beginAttempt();
    QPointer<AuthCubit> self(this);
    emit(AuthState::loading());
    const auto outcome = co_await _repository.redeemPairing(code);
    if (!self)
        co_return;
    if (attempt != _attempt) {
        logLine("AuthCubit", QStringLiteral("redeemPairing: late answer dropped"));
        co_return;
    }
    publish(outcome);
}

QCoro::Task<Outcome<Done>> AuthCubit::logout()
{
    // Differs from endRefusedSession only in the state left behind: no message here, so the views
    // show no error.
    return signOut(AuthState::unauthenticated());
}

QCoro::Task<Outcome<Done>> AuthCubit::endRefusedSession()
{
    return signOut(AuthState::sessionEnded());
}

QCoro::Task<Outcome<Done>> AuthCubit::signOut(AuthState signedOut)
{
    // Begun before the server call, so any pending sign-in answer is dropped even if the logout
    // fails.
    const quint64 attempt = beginAttempt();
    QPointer<AuthCubit> self(this);
    const auto outcome = co_await _repository.logout();
    // The state changes only on a successful logout; on failure the user stays signed in and the
    // caller gets the error.
    if (self && outcome.ok() && attempt == _attempt)
        emit(signedOut);
    co_return outcome;
}

QCoro::Task<bool> AuthCubit::checkProfileComplete()
{
    if (!state().isAuthenticated())
        co_return false;
    // Copied because the state can change while the server call is pending.
    const UserSessionEntity session = *state().session;
    if (session.profileCompleted)
        co_return true;
    if (!session.personId || session.personId->isEmpty())
        co_return false;
    const quint64 attempt = _attempt;
    QPointer<AuthCubit> self(this);
    const bool complete = co_await _repository.checkProfileComplete(*session.personId);
    // The copy is built from the session current after the wait, not the earlier copy, so changes
    // applied meanwhile are kept.
    if (self && complete && state().isAuthenticated())
        applySession(attempt, session.id, state().session->copyWith(std::nullopt, std::nullopt, true),
                     "checkProfileComplete");
    co_return complete;
}

QCoro::Task<Outcome<Done>> AuthCubit::completeProfile(ProfileCompletion form)
{
    if (!state().isAuthenticated())
        co_return Outcome<Done>::success({});
    const UserSessionEntity session = *state().session;
    const quint64 attempt = _attempt;
    QPointer<AuthCubit> self(this);
    ProfileCompletion profile = form;
    profile.username = session.email;
    if (!profile.personId)
        profile.personId = session.personId;
    const auto outcome = co_await _repository.completeProfile(profile);
    // This path returns without touching the cubit, so it needs no liveness check.
    if (!outcome.ok())
        co_return Outcome<Done>::failure(outcome.error());
    if (self && state().isAuthenticated())
        applySession(attempt, session.id, state().session->copyWith(std::nullopt, outcome.value(), true),
                     "completeProfile");
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<QString>> AuthCubit::updateAvatar(QString filePath)
{
    if (!state().isAuthenticated())
        co_return Outcome<QString>::failure(QStringLiteral("Não autenticado."));
    const UserSessionEntity session = *state().session;
    if (!session.personId || session.personId->isEmpty())
        co_return Outcome<QString>::failure(QStringLiteral("Complete seu perfil antes de trocar a foto."));
    const quint64 attempt = _attempt;
    QPointer<AuthCubit> self(this);
    const auto outcome = co_await _repository.updateMyAvatar(filePath, *session.personId);
    // The outcome goes back to the caller whether or not the session was updated.
    if (outcome.ok() && self && state().isAuthenticated())
        applySession(attempt, session.id, state().session->copyWith(outcome.value()), "updateAvatar");
    co_return outcome;
}

void AuthCubit::adoptAvatarUrl(const QString &url)
{
    // Applied at once with no attempt check because nothing is awaited; an empty URL is ignored.
    if (state().isAuthenticated() && !url.isEmpty())
        emit(AuthState::authenticated(state().session->copyWith(url)));
}

// These calls begin no attempt and never change the state.
QCoro::Task<std::optional<QJsonObject>> AuthCubit::findPersonByCpf(QString cpf)
{
    return _repository.findPersonByCpf(std::move(cpf));
}

QCoro::Task<Outcome<QString>> AuthCubit::createPairingCode(QString dependentName, QString dependentType)
{
    return _repository.createPairingCode(std::move(dependentName), std::move(dependentType));
}

QCoro::Task<Outcome<Done>> AuthCubit::releaseDependent(QString dependentUserId)
{
    return _repository.releaseDependent(std::move(dependentUserId));
}

QCoro::Task<Outcome<QJsonObject>> AuthCubit::setSupervisionLevel(QString dependentUserId, int level)
{
    return _repository.setSupervisionLevel(std::move(dependentUserId), level);
}

QCoro::Task<Outcome<Done>> AuthCubit::respondSupervisionLevel(bool approve, QString requestId)
{
    return _repository.respondSupervisionLevel(approve, std::move(requestId));
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthCubit::pendingSupervisionRequests()
{
    return _repository.pendingSupervisionRequests();
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthCubit::myDependents()
{
    return _repository.myDependents();
}

} // namespace vesk
