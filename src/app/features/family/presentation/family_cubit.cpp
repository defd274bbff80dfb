/*
 * Keeps the family screens' state in step with the repository. loadFamilyData reads the plan, the
 * saved display mode and the contact permissions and publishes them in one step. Every operation
 * except switchMode runs one repository call through changeAndReload and, if it succeeds, reloads
 * everything, so after a stored change the state is rebuilt from the store. Failures are caught
 * per call, logged under the FamilyCubit tag and turned into the error text.
 */
#include "family_cubit.h"

#include "core/log.h"
#include "features/family/domain/family_repository.h"

#include <exception>

namespace vesk {

namespace {

// Keeps the stored order and filters by isPending, so the pending list is a subset of
// allPermissions taken from the same read.
QList<ZorpContactPermissionEntity> pendingOf(const QList<ZorpContactPermissionEntity> &permissions)
{
    QList<ZorpContactPermissionEntity> pending;
    for (const ZorpContactPermissionEntity &request : permissions) {
        if (request.isPending())
            pending.append(request);
    }
    return pending;
}

} // namespace

FamilyCubit::FamilyCubit(FamilyRepository &repository, QObject *parent)
    : Cubit<FamilyState>(FamilyState {}, parent)
    , _repository(repository)
{ }

void FamilyCubit::loadFamilyData()
{
    // Loading is published first; a plan from an earlier load stays in the state meanwhile, since
    // copyWith cannot clear it.
    emit(state().copyWith({.status = FamilyStatusEnum::loading}));
    try {
        ZorpFamilyPlanEntity plan = _repository.getFamilyPlan();
        const ZorpAccountModeEnum mode = _repository.getSavedAccountMode();
        QList<ZorpContactPermissionEntity> permissions = _repository.getContactPermissions();
        // All five fields go out in one emit, so no follower sees a new plan alongside old
        // permissions. Example: three requests, one of them pending, give allPermissions of three
        // and pendingPermissions of one.
        emit(state().copyWith({.status = FamilyStatusEnum::loaded,
                               .plan = std::move(plan),
                               .currentMode = mode,
                               .allPermissions = permissions,
                               .pendingPermissions = pendingOf(permissions)}));
    } catch (const std::exception &failure) {
        const QString message = QStringLiteral("Erro ao carregar dados do plano familiar: ")
            + QString::fromUtf8(failure.what());
        logLine("FamilyCubit", message);
        emit(state().copyWith({.status = FamilyStatusEnum::error, .errorMessage = message}));
    }
}

// Only the mode is updated; there is no reload, and the status is left as it was.
bool FamilyCubit::switchMode(ZorpAccountModeEnum mode)
{
    try {
        _repository.switchAccountMode(mode);
        emit(state().copyWith({.currentMode = mode}));
        return true;
    } catch (const std::exception &failure) {
        const QString message = QStringLiteral("Não foi possível alterar o modo de exibição: ")
            + QString::fromUtf8(failure.what());
        logLine("FamilyCubit", message);
        emit(state().copyWith({.errorMessage = message}));
        return false;
    }
}

bool FamilyCubit::addDependent(ZorpAccountModeEnum mode, const QString &name,
                               const std::optional<QString> &phone, ZorpAccountRoleEnum role)
{
    // The lambda captures by reference, which holds because changeAndReload runs it before
    // returning.
    return changeAndReload(QStringLiteral("Erro ao cadastrar dependente: "),
                           [&] { _repository.addFamilyMember(mode, name, phone, role); });
}

bool FamilyCubit::removeMember(const QString &memberId)
{
    return changeAndReload(QStringLiteral("Erro ao desvincular membro: "),
                           [&] { _repository.removeFamilyMember(memberId); });
}

bool FamilyCubit::updateMemberPrivacySettings(const QString &memberId,
                                              const ZorpMemberPrivacySettingsEntity &settings)
{
    return changeAndReload(QStringLiteral("Erro ao atualizar configurações de privacidade: "),
                           [&] { _repository.updateMemberPrivacySettings(memberId, settings); });
}

bool FamilyCubit::approveContact(const QString &requestId, const QString &decidingMemberId)
{
    // decideContactPermission takes the decision first and the request id last, the reverse of
    // this method's parameter order.
    return changeAndReload(QStringLiteral("Erro ao aprovar contato: "),
                           [&] { _repository.decideContactPermission(true, decidingMemberId, requestId); });
}

bool FamilyCubit::rejectContact(const QString &requestId, const QString &decidingMemberId)
{
    return changeAndReload(QStringLiteral("Erro ao recusar contato: "),
                           [&] { _repository.decideContactPermission(false, decidingMemberId, requestId); });
}

bool FamilyCubit::requestFriendshipViaQrOrTag(const QString &dependentMemberId, const QString &dependentName,
                                              const QString &tagOrLink)
{
    return changeAndReload(QStringLiteral("Erro ao solicitar amizade via QR/Tag: "), [&] {
        _repository.requestFriendshipViaQrOrTag(dependentMemberId, dependentName, tagOrLink);
    });
}

bool FamilyCubit::changeAndReload(const QString &failurePrefix, const std::function<void()> &change)
{
    try {
        change();
    } catch (const std::exception &failure) {
        const QString message = failurePrefix + QString::fromUtf8(failure.what());
        logLine("FamilyCubit", message);
        emit(state().copyWith({.errorMessage = message}));
        return false;
    }
    // A failing reload is handled inside loadFamilyData by setting the error status. True is still
    // returned, because the change itself was stored.
    loadFamilyData();
    return true;
}

} // namespace vesk
