#pragma once

#include "features/family/domain/zorp_account_mode_enum.h"
#include "features/family/domain/zorp_contact_permission_entity.h"
#include "features/family/domain/zorp_family_member_entity.h"
#include "support/main_window_harness.h"
#include "tulvane/tulvane_notice.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class QAbstractButton;

// Table columns of optional texts.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace vesk {

class FamilyHubView;
namespace tulvane {
class TulvaneModalLayer;
}

// Each test class of the family screens suite, run in turn by tst_family_screens.
int runHubTests(int argc, char **argv);
int runPairingTests(int argc, char **argv);
int runQrCodeTests(int argc, char **argv);
int runSheetsTests(int argc, char **argv);
int runJuniorSeniorTests(int argc, char **argv);
int runClaimsTests(int argc, char **argv);

namespace familytest {

ZorpFamilyMemberEntity member(const QString &id, const QString &name, ZorpAccountRoleEnum role,
                              std::optional<int> battery = std::nullopt, bool online = false,
                              std::optional<QString> tag = std::nullopt,
                              std::optional<QString> phone = std::nullopt);
ZorpContactPermissionEntity request(const QString &id, const QString &dependentId, const QString &contactName,
                                    std::optional<QString> tag, ZorpDoubleHandshakeStageEnum stage,
                                    ZorpContactApprovalStatusEnum status
                                    = ZorpContactApprovalStatusEnum::pending);

// Stores the family record, the friend requests and the mode on the signed-in window's device and has
// the family holder load them.
void seed(MainWindowHarness &harness, const QList<ZorpFamilyMemberEntity> &members,
          const QList<ZorpContactPermissionEntity> &requests = {},
          ZorpAccountModeEnum mode = ZorpAccountModeEnum::standard);

// Opens the hub from the rail's family button; none when it did not open.
FamilyHubView *openHub(MainWindowHarness &harness);
// The page on top of the window's page stack.
QWidget *topPage(MainWindowHarness &harness);
tulvane::TulvaneModalLayer *topLayer(MainWindowHarness &harness);
std::optional<tulvane::TulvaneNotice> shownNotice(MainWindowHarness &harness);
// Takes every notice off the window's queue.
void clearNotices(MainWindowHarness &harness);

// Texts of the visible labels under `root` named `objectName` (all visible labels when empty).
QStringList labelTexts(const QWidget *root, const QString &objectName = {});
bool showsText(const QWidget *root, const QString &text);
void click(QAbstractButton *button);
// The design checks on the rendered window (on the open sheet or dialog, when there is one), and its PNG
// under the artefacts folder.
void screenshot(MainWindowHarness &harness, const QString &name);

// A preferences file whose writes fail while blocked (its folder replaced by a plain file).
struct FailingPreferences
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs/preferences.json")); }
    void block();
    void heal();
};

} // namespace familytest
} // namespace vesk
