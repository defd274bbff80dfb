/*
 * Keeps the family plan, friend requests and the single active SOS alert in the local store. Each
 * call reads the stored value, changes a copy and writes it back. Removing members, updating
 * privacy and deciding requests write only when some record matched the id, so an unknown id
 * leaves the store untouched. New ids come from newId, which pairs a prefix with clock
 * milliseconds that keep rising across every kind of record. Friend requests are parsed from a
 * vesk link or a bare tag and start a two-parent handshake that decided() advances one approval at
 * a time.
 */
#include "family_repository_impl.h"

#include "family_local_data_source.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace vesk {

namespace {

// Each dependent role has its own avatar; owner and manager break out of the switch and share the
// value returned after it.
QString avatarForRole(ZorpAccountRoleEnum role)
{
    switch (role) {
    case ZorpAccountRoleEnum::dependentSenior:
        return QStringLiteral("\U0001F474");
    case ZorpAccountRoleEnum::dependentChild:
        return QStringLiteral("\U0001F467");
    case ZorpAccountRoleEnum::dependentTeen:
        return QStringLiteral("\U0001F466");
    case ZorpAccountRoleEnum::owner:
    case ZorpAccountRoleEnum::manager:
        break;
    }
    return QStringLiteral("\U0001F9D1\u200D\U0001F4BC");
}

// Stage none is a single decision that only sets status. With a handshake, a rejection at any
// stage ends it as rejected. An approval at waitingRequesterParent moves to waitingTargetParent
// and leaves status as it was, e.g. pending. An approval at any other stage sets completed and
// approved, so two approvals take a new request to completed.
ZorpContactPermissionEntity decided(const ZorpContactPermissionEntity &request, bool approve,
                                    const QString &decidingMemberId, const QDateTime &now)
{
    using Stage = ZorpDoubleHandshakeStageEnum;
    using Status = ZorpContactApprovalStatusEnum;
    // Every call, approving or rejecting, overwrites the decider and time, so they name the latest
    // step.
    ZorpContactPermissionEntity::Changes changes {.approvedByMemberId = decidingMemberId, .decidedAt = now};
    if (request.handshakeStage == Stage::none) {
        changes.status = approve ? Status::approved : Status::rejected;
    } else if (!approve) {
        changes.handshakeStage = Stage::rejected;
        changes.status = Status::rejected;
    } else if (request.handshakeStage == Stage::waitingRequesterParent) {
        // The requester's parent agreed; the other side's parent still has to.
        changes.handshakeStage = Stage::waitingTargetParent;
    } else {
        changes.handshakeStage = Stage::completed;
        changes.status = Status::approved;
    }
    return request.copyWith(changes);
}

} // namespace

// A null clock is replaced by the current local time; the store is held by reference and must
// outlive the repository.
FamilyRepositoryImpl::FamilyRepositoryImpl(FamilyLocalDataSource &store, Clock clock)
    : _store(store)
    , _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{ }

ZorpAccountModeEnum FamilyRepositoryImpl::getSavedAccountMode()
{
    return _store.getSavedMode();
}

void FamilyRepositoryImpl::switchAccountMode(ZorpAccountModeEnum mode)
{
    _store.saveCurrentMode(mode);
}

ZorpFamilyPlanEntity FamilyRepositoryImpl::getFamilyPlan()
{
    return _store.getInitialOrSavedPlan();
}

ZorpFamilyMemberEntity FamilyRepositoryImpl::addFamilyMember(ZorpAccountModeEnum mode, const QString &name,
                                                             const std::optional<QString> &phone,
                                                             ZorpAccountRoleEnum role)
{
    // Ids of all current members go to newId so the new id cannot repeat one of them.
    ZorpFamilyPlanEntity plan = _store.getInitialOrSavedPlan();
    QStringList taken;
    for (const ZorpFamilyMemberEntity &member : plan.members)
        taken.append(member.id);

    const QDateTime now = _clock();
    ZorpFamilyMemberEntity member;
    member.id = newId(QStringLiteral("mem_"), now, taken);
    member.name = name;
    member.phone = phone;
    member.avatar = avatarForRole(role);
    member.role = role;
    member.mode = mode;
    // Entered by hand, not paired: nothing is known of the member's presence or battery.
    member.isOnline = false;
    // Last activity is set to the creation time.
    member.lastActiveAt = now;
    member.privacySettings = ZorpMemberPrivacySettingsEntity::defaultForRole(role);

    plan.members.append(member);
    _store.savePlan(plan);
    return member;
}

void FamilyRepositoryImpl::removeFamilyMember(const QString &memberId)
{
    ZorpFamilyPlanEntity plan = _store.getInitialOrSavedPlan();
    // removeIf drops every member with this id, duplicates included, and returns how many went.
    const qsizetype removed
        = plan.members.removeIf([&memberId](const ZorpFamilyMemberEntity &m) { return m.id == memberId; });
    // Nothing to change: leave the stored text alone (it may be one we could not read).
    if (removed > 0)
        _store.savePlan(plan);
}

void FamilyRepositoryImpl::updateMemberPrivacySettings(const QString &memberId,
                                                       const ZorpMemberPrivacySettingsEntity &settings)
{
    ZorpFamilyPlanEntity plan = _store.getInitialOrSavedPlan();
    bool matched = false;
    // The loop does not stop at the first match, so every member sharing the id gets the settings.
    for (ZorpFamilyMemberEntity &member : plan.members) {
        if (member.id == memberId) {
            member.privacySettings = settings;
            matched = true;
        }
    }
    if (matched)
        _store.savePlan(plan);
}

QList<ZorpContactPermissionEntity> FamilyRepositoryImpl::getContactPermissions()
{
    return _store.getContactPermissions();
}

void FamilyRepositoryImpl::decideContactPermission(bool approve, const QString &decidingMemberId,
                                                   const QString &requestId)
{
    QList<ZorpContactPermissionEntity> permissions = _store.getContactPermissions();
    const QDateTime now = _clock();
    bool matched = false;
    // As with members, every request with this id is decided, each from its own current stage.
    for (ZorpContactPermissionEntity &request : permissions) {
        if (request.id == requestId) {
            request = decided(request, approve, decidingMemberId, now);
            matched = true;
        }
    }
    if (matched)
        _store.saveContactPermissions(permissions);
}

ZorpContactPermissionEntity
FamilyRepositoryImpl::requestFriendshipViaQrOrTag(const QString &dependentMemberId,
                                                  const QString &dependentName, const QString &tagOrLink)
{
    const QString text = tagOrLink.trimmed();
    QString tag;
    QString name;
    QString contactId;
    // Only text with the vesk scheme is read as a link; an invalid link or a missing query item
    // leaves that field empty for the fallbacks below.
    if (text.startsWith(QLatin1String("vesk://"))) {
        const QUrl link(text);
        if (link.isValid()) {
            const QUrlQuery query(link);
            tag = query.queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded);
            name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            contactId = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        }
    }
    if (tag.isEmpty())
        tag = text.startsWith(QLatin1Char('@')) ? text : QString(QLatin1Char('@') + text);
    // The name is the tag without its first '@', with underscores turned to spaces and the first
    // letter upper-cased; a tag of only "@" gives the fixed fallback name.
    if (name.isEmpty()) {
        QString fromTag = tag;
        if (const qsizetype at = fromTag.indexOf(QLatin1Char('@')); at >= 0)
            fromTag.remove(at, 1);
        fromTag.replace(QLatin1Char('_'), QLatin1Char(' '));
        name = fromTag.isEmpty() ? QStringLiteral("Colega do Vesk")
                                 : QString(fromTag.at(0).toUpper() + fromTag.mid(1));
    }
    if (contactId.isEmpty())
        contactId = QStringLiteral("ext_") + QString(tag).remove(QLatin1Char('@'));

    QList<ZorpContactPermissionEntity> permissions = _store.getContactPermissions();
    QStringList taken;
    for (const ZorpContactPermissionEntity &existing : permissions)
        taken.append(existing.id);

    const QDateTime now = _clock();
    ZorpContactPermissionEntity request;
    request.id = newId(QStringLiteral("perm_"), now, taken);
    request.dependentMemberId = dependentMemberId;
    request.dependentName = dependentName;
    request.contactId = contactId;
    request.contactName = name;
    request.contactZorpTag = tag;
    // New requests start pending and waiting for the requester's parent, the first of the two
    // approvals decided() expects.
    request.handshakeStage = ZorpDoubleHandshakeStageEnum::waitingRequesterParent;
    request.status = ZorpContactApprovalStatusEnum::pending;
    request.requestedAt = now;

    // The newest request goes first in the stored list.
    permissions.prepend(request);
    _store.saveContactPermissions(permissions);
    return request;
}

ZorpSosAlertEntity FamilyRepositoryImpl::triggerSosAlert(const QString &memberId, const QString &memberName,
                                                         const std::optional<QString> &memberPhone,
                                                         const std::optional<QString> &memberAvatar)
{
    QStringList taken;
    // Only one alert is stored, so its id is the only one newId must avoid.
    if (const auto stored = _store.getActiveSosAlert())
        taken.append(stored->alertId);

    const QDateTime now = _clock();
    ZorpSosAlertEntity alert;
    alert.alertId = newId(QStringLiteral("sos_"), now, taken);
    alert.memberId = memberId;
    alert.memberName = memberName;
    alert.memberPhone = memberPhone;
    alert.memberAvatar = memberAvatar;
    alert.triggeredAt = now;
    // The device's place and battery are not read, so the alert claims none.
    alert.status = ZorpSosAlertStatusEnum::active;

    // Saving replaces whatever alert was stored, acknowledged or not.
    _store.saveActiveSosAlert(alert);
    return alert;
}

void FamilyRepositoryImpl::acknowledgeSosAlert(const QString &alertId, const QString &memberId)
{
    const auto stored = _store.getActiveSosAlert();
    // No stored alert, or an id other than the stored one, changes and writes nothing.
    if (!stored || stored->alertId != alertId)
        return;
    // The alert stays stored; only status, acknowledger and time change.
    _store.saveActiveSosAlert(stored->copyWith({.status = ZorpSosAlertStatusEnum::acknowledged,
                                                .acknowledgedByMemberId = memberId,
                                                .acknowledgedAt = _clock()}));
}

void FamilyRepositoryImpl::resolveSosAlert(const QString &alertId)
{
    const auto stored = _store.getActiveSosAlert();
    if (!stored || stored->alertId != alertId)
        return;
    // Resolving deletes the stored alert instead of marking it.
    _store.saveActiveSosAlert(std::nullopt);
}

QString FamilyRepositoryImpl::newId(const QString &prefix, const QDateTime &now, const QStringList &taken)
{
    // Example: now at 1000 ms with _lastIdMs 1000 gives 1001, and if "mem_1001" is taken it
    // becomes 1002. _lastIdMs is shared by all prefixes, and a clock that goes back still yields
    // larger numbers.
    qint64 ms = std::max(now.toMSecsSinceEpoch(), _lastIdMs + 1);
    while (taken.contains(prefix + QString::number(ms)))
        ++ms;
    _lastIdMs = ms;
    return prefix + QString::number(ms);
}

} // namespace vesk
