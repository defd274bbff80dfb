/*
 * Builds family members and friend requests for the family screen tests, stores them for a
 * signed-in window and drives that window. member and request fill entities with fixed defaults.
 * seed writes them through the family local store into the harness preferences, then makes the
 * family cubit reload, so it must run after harness.start(). openHub clicks the rail's family
 * button and reads the navigator's top page. The other helpers read the overlay's top layer and
 * current notice, collect visible label texts, click buttons once they can take a click, and check
 * and save screenshots. FailingPreferences puts a plain file where the prefs folder belongs, so
 * writes under it fail until heal.
 */
#include "family_screens_support.h"

#include "core/page_navigator.h"
#include "fakes/demo_seed.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace vesk::familytest {

ZorpFamilyMemberEntity member(const QString &id, const QString &name, ZorpAccountRoleEnum role,
                              std::optional<int> battery, bool online, std::optional<QString> tag,
                              std::optional<QString> phone)
{
    ZorpFamilyMemberEntity m;
    m.id = id;
    m.name = name;
    m.role = role;
    m.batteryLevel = battery;
    m.isOnline = online;
    m.zorpTag = tag;
    m.phone = phone;
    // Only the three dependent roles set a mode here. Owner and manager get an avatar and keep the
    // mode the entity starts with.
    switch (role) {
    case ZorpAccountRoleEnum::dependentChild:
        m.avatar = QStringLiteral("\U0001F467");
        m.mode = ZorpAccountModeEnum::child;
        break;
    case ZorpAccountRoleEnum::dependentTeen:
        m.avatar = QStringLiteral("\U0001F466");
        m.mode = ZorpAccountModeEnum::teen;
        break;
    case ZorpAccountRoleEnum::dependentSenior:
        m.avatar = QStringLiteral("\U0001F474");
        m.mode = ZorpAccountModeEnum::senior;
        break;
    case ZorpAccountRoleEnum::owner:
    case ZorpAccountRoleEnum::manager:
        m.avatar = QStringLiteral("\U0001F9D1\u200D\U0001F4BC");
        break;
    }
    // This comes after the switch, so every role, owner and manager included, gets its role's
    // default privacy settings.
    m.privacySettings = ZorpMemberPrivacySettingsEntity::defaultForRole(role);
    return m;
}

// The dependent is always named "Lua", whatever dependentId says. The contact id is "ext_" plus
// the request id, so "perm_1" gives "ext_perm_1". The request time is fixed, so what is shown does
// not depend on when the run happens.
ZorpContactPermissionEntity request(const QString &id, const QString &dependentId, const QString &contactName,
                                    std::optional<QString> tag, ZorpDoubleHandshakeStageEnum stage,
                                    ZorpContactApprovalStatusEnum status)
{
    ZorpContactPermissionEntity r;
    r.id = id;
    r.dependentMemberId = dependentId;
    r.dependentName = QStringLiteral("Lua");
    r.contactId = QStringLiteral("ext_") + id;
    r.contactName = contactName;
    r.contactZorpTag = tag;
    r.handshakeStage = stage;
    r.status = status;
    r.requestedAt = QDateTime(QDate(2026, 3, 14), QTime(10, 0));
    return r;
}

void seed(MainWindowHarness &harness, const QList<ZorpFamilyMemberEntity> &members,
          const QList<ZorpContactPermissionEntity> &requests, ZorpAccountModeEnum mode)
{
    // The names the window's service gives people.
    const auto named
        = [&harness](const QString &name) { return fakes::DemoSeed::named(harness.names(), name); };
    // The caller's lists are copied, so only the stored copies carry the names from the harness's
    // name service.
    QList<ZorpFamilyMemberEntity> namedMembers = members;
    for (ZorpFamilyMemberEntity &member : namedMembers)
        member.name = named(member.name);
    QList<ZorpContactPermissionEntity> namedRequests = requests;
    for (ZorpContactPermissionEntity &request : namedRequests) {
        request.dependentName = named(request.dependentName);
        request.contactName = named(request.contactName);
    }
    FamilyLocalDataSource store(harness.root().preferences());
    // The owner id is the first member's id, or "mem_owner" for an empty list. Ids are not
    // renamed, so the unnamed list serves here.
    store.savePlan(ZorpFamilyPlanEntity {QStringLiteral("fam_1"), named(QStringLiteral("Família Souza")),
                                         members.isEmpty() ? QStringLiteral("mem_owner") : members.first().id,
                                         namedMembers});
    store.saveContactPermissions(namedRequests);
    store.saveCurrentMode(mode);
    // The store must be written before this call, because the cubit reads what is stored.
    // processEvents then lets queued UI updates run before the test looks.
    harness.scope().familyCubit().loadFamilyData();
    QCoreApplication::processEvents();
}

QWidget *topPage(MainWindowHarness &harness)
{
    return harness.root().home()->top();
}

FamilyHubView *openHub(MainWindowHarness &harness)
{
    // The result is null when the root screen is not the main view, such as under the junior or
    // senior root, or when the button or hub is not found.
    auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
    if (!view)
        return nullptr;
    auto *button = view->rail()->findChild<QAbstractButton *>(QStringLiteral("familyHubButton"));
    if (!button)
        return nullptr;
    click(button);
    return qobject_cast<FamilyHubView *>(topPage(harness));
}

tulvane::TulvaneModalLayer *topLayer(MainWindowHarness &harness)
{
    return tulvane::TulvaneOverlay::of(&harness.window()).topLayer();
}

std::optional<tulvane::TulvaneNotice> shownNotice(MainWindowHarness &harness)
{
    return tulvane::TulvaneOverlay::of(&harness.window()).snackbars()->current();
}

void clearNotices(MainWindowHarness &harness)
{
    tulvane::TulvaneSnackbarHost *host = tulvane::TulvaneOverlay::of(&harness.window()).snackbars();
    // Dismissing may bring up the next queued notice, so the loop runs until nothing is current.
    while (host->current())
        host->dismissCurrent();
}

QStringList labelTexts(const QWidget *root, const QString &objectName)
{
    QStringList texts;
    if (!root)
        return texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // isVisibleTo skips labels under hidden ancestors. isHidden also skips labels hidden
        // themselves.
        if (!label->isVisibleTo(root->window()) || label->isHidden())
            continue;
        // An empty objectName matches every visible label.
        if (objectName.isEmpty() || label->objectName() == objectName)
            texts.append(label->text());
    }
    return texts;
}

bool showsText(const QWidget *root, const QString &text)
{
    // This is an exact match against the whole text of some visible label under root.
    return labelTexts(root).contains(text);
}

void click(QAbstractButton *button)
{
    // On failure this returns from click only; the failure is still recorded for the running test.
    QVERIFY(button);
    // Rows made again are shown by a queued call: a slow run may look before that call has run.
    const QPointer<QAbstractButton> target(button);
    // The QPointer turns null if the button is deleted while the check waits, so a rebuilt row
    // cannot leave a dangling pointer here.
    QTRY_VERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void screenshot(MainWindowHarness &harness, const QString &name)
{
    // Pending layout requests are flushed first, so the checks and the PNG see settled geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // With a sheet or dialog open, what lies under its barrier is dimmed on purpose: the layer is checked.
    QWidget *checked = &harness.window();
    if (tulvane::TulvaneModalLayer *layer = topLayer(harness))
        checked = layer;
    // Only the check moves to the layer. The screenshot always captures the whole window.
    testsupport::ScreenChecks::verifyDesign(checked);
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(&harness.window(), name).isEmpty());
}

void FailingPreferences::block()
{
    // The prefs folder is removed and a plain file takes its name, so "prefs/preferences.json"
    // cannot be created beneath it.
    const QString folder = dir.filePath(QStringLiteral("prefs"));
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

void FailingPreferences::heal()
{
    // The blocking file is removed and the folder made again, so writes succeed again.
    QFile::remove(dir.filePath(QStringLiteral("prefs")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("prefs")));
}

} // namespace vesk::familytest
