#pragma once

#include "core/services/user_session_entity.h"

#include <QString>
#include <optional>

namespace vesk {

// Sign-in state: initial, loading, authenticated (with the session), unauthenticated (with why, when the
// server ended the session), or failure (with the text shown to the user). Only the kind's own content
// takes part in equality.
struct AuthState
{
    enum class Kind { Initial, Loading, Authenticated, Unauthenticated, Failure };

    Kind kind = Kind::Initial;
    std::optional<UserSessionEntity> session;
    QString message;

    static AuthState initial() { return {}; }
    static AuthState loading() { return {Kind::Loading, std::nullopt, {}}; }
    static AuthState authenticated(UserSessionEntity session)
    {
        return {Kind::Authenticated, std::move(session), {}};
    }
    static AuthState unauthenticated() { return {Kind::Unauthenticated, std::nullopt, {}}; }
    // The server refused the stored session: signed out, and the sign-in screens say why.
    static AuthState sessionEnded()
    {
        return {Kind::Unauthenticated, std::nullopt, QStringLiteral("Sua sessão expirou. Entre novamente.")};
    }
    static AuthState failure(QString message) { return {Kind::Failure, std::nullopt, std::move(message)}; }

    bool isAuthenticated() const { return kind == Kind::Authenticated; }
    bool isSessionEnded() const { return kind == Kind::Unauthenticated && !message.isEmpty(); }

    bool operator==(const AuthState &) const = default;
};

} // namespace vesk
