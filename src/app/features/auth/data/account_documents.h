/*
 * Holds the GraphQL texts sent to the account server, one inline constant each so every
 * translation unit shares a single definition. login and redeemPairingCode select the same user
 * fields, and sessionFromUser reads those fields to build a session.
 */
#pragma once

#include <QString>

// The account server's GraphQL documents. Input always travels in `variables`, never in the text.
namespace vesk::account_documents {

// username and email are both nullable, so either identifier may be left out; only the password is
// required.
inline const QString login
    = QStringLiteral("mutation Login($username: String, $email: String, $password: String!) { "
                     "login(username: $username, email: $email, password: $password) { "
                     "id token role email name companyName corporationId personId avatarUrl } }");

inline const QString redeemPairingCode
    = QStringLiteral("mutation RedeemPairingCode($code: String!) { redeemPairingCode(code: $code) { "
                     "id token role email name companyName corporationId personId avatarUrl } }");

// Queries the same root field as getAllUsers but selects only ids.
inline const QString validateSessionToken = QStringLiteral("query ValidateSessionToken { allUsers { id } }");

// Selects the fields membersFromUsers reads: email or username for the key, plus id, name, role
// and avatarUrl. inviteAccepted is requested but not read there.
inline const QString getAllUsers = QStringLiteral(
    "query GetAllUsers { allUsers { id username email name role inviteAccepted avatarUrl } }");

// This field and the later ones without braces return their value whole, with no selection set.
inline const QString personProfileStatus = QStringLiteral(
    "query PersonProfileStatus($personId: ID!) { personProfileStatus(personId: $personId) }");

inline const QString personByCpf
    = QStringLiteral("query PersonByCpf($cpf: String!) { personByCpf(cpf: $cpf) }");

// username, firstName, surName and cpf are required; the rest are nullable. Only personId is
// selected back.
inline const QString completeMyProfile = QStringLiteral(
    "mutation CompleteMyProfile($username: String!, $personId: ID, $firstName: String!, $surName: String!, "
    "$nickname: String, $socialName: String, $cpf: String!, $city: String, $state: String) { "
    "completeMyProfile(username: $username, personId: $personId, firstName: $firstName, surName: $surName, "
    "nickname: $nickname, socialName: $socialName, cpf: $cpf, city: $city, state: $state) { personId } }");

inline const QString updateMyAvatar
    = QStringLiteral("mutation UpdateMyAvatar($personId: ID!, $avatarUrl: String!) { "
                     "updateMyAvatar(personId: $personId, avatarUrl: $avatarUrl) { avatarUrl } }");

inline const QString createPairingCode = QStringLiteral(
    "mutation CreatePairingCode($dependentType: String!, $dependentName: String!) { "
    "createPairingCode(dependentType: $dependentType, dependentName: $dependentName) { code } }");

inline const QString releaseDependent
    = QStringLiteral("mutation ReleaseDependent($dependentUserId: String!) { "
                     "releaseDependent(dependentUserId: $dependentUserId) }");

// level is an Int, while the dependent is identified by a String id.
inline const QString setSupervisionLevel
    = QStringLiteral("mutation SetSupervisionLevel($dependentUserId: String!, $level: Int!) { "
                     "setSupervisionLevel(dependentUserId: $dependentUserId, level: $level) }");

// approve takes a boolean variable, and requestId names the pending request being answered.
inline const QString respondSupervisionLevel
    = QStringLiteral("mutation RespondSupervisionLevel($requestId: String!, $approve: Boolean!) { "
                     "respondSupervisionLevel(requestId: $requestId, approve: $approve) }");

inline const QString pendingSupervisionRequests
    = QStringLiteral("query PendingSupervisionRequests { pendingSupervisionRequests }");

inline const QString myDependents = QStringLiteral("query MyDependents { myDependents }");

} // namespace vesk::account_documents
