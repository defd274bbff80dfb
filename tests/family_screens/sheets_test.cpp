// The sheets must edit only a working copy until saved, confirm only what was stored, show the friend
// code and tag as stored, and send a friend request only for real input.
#include "family_screens_support.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/views/zorp_junior_view.h"
#include "features/family/presentation/widgets/family_member_tile.h"
#include "features/family/presentation/widgets/member_privacy_sheet.h"
#include "features/family/presentation/widgets/privacy_toggle_tile.h"
#include "features/family/presentation/widgets/qr_code_view.h"
#include "features/family/presentation/widgets/scan_viewfinder.h"
#include "features/family/presentation/widgets/zorp_qr_scan_modal.h"
#include "features/family/presentation/widgets/zorp_qr_view_modal.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_sheet_handle.h"
#include "tulvane/tulvane_switch.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace vesk {

using namespace familytest;
using Role = ZorpAccountRoleEnum;

namespace {

// Reuses the hub when it is already the top page, otherwise opens it. Rows are counted among the
// tiles visible in the hub only, because findChildren also returns hidden ones. row must be below
// the number of shown tiles. Returns null when no layer opens or its content is not a privacy
// sheet.
MemberPrivacySheet *openPrivacy(MainWindowHarness &harness, int row)
{
    FamilyHubView *hub = qobject_cast<FamilyHubView *>(topPage(harness));
    if (!hub)
        hub = openHub(harness);
    const auto rows = hub->findChildren<FamilyMemberTile *>();
    QList<FamilyMemberTile *> shown;
    for (FamilyMemberTile *tile : rows) {
        if (tile->isVisibleTo(hub))
            shown.append(tile);
    }
    QTest::mouseClick(shown.at(row)->privacyButton(), Qt::LeftButton);
    auto *layer = topLayer(harness);
    return layer ? qobject_cast<MemberPrivacySheet *>(layer->content()) : nullptr;
}

// Tile titles in the order the sheet lists them.
QStringList titles(MemberPrivacySheet *sheet)
{
    QStringList shown;
    for (PrivacyToggleTile *tile : sheet->tiles())
        shown.append(tile->title());
    return shown;
}

// The move event is built by hand so that it carries the held left button, which a drag needs. A
// negative dy drags upward.
void drag(QWidget *handle, int dy)
{
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy)),
                     handle->mapToGlobal(QPointF(start + QPoint(0, dy))), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, dy));
}

// The tests index these members by row: 1 is the child, 2 the teen and 3 the senior. This assumes
// the hub shows them in this order.
QList<ZorpFamilyMemberEntity> household()
{
    return {member("mem_ana", "Ana", Role::owner), member("mem_lua", "Lua", Role::dependentChild),
            member("mem_teo", "Téo", Role::dependentTeen),
            member("mem_avo", "Vó Lia", Role::dependentSenior)};
}

} // namespace

// Drives the privacy, friend QR and friend request sheets through a real main window and reads
// what was stored from the preferences.
class SheetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void privacyRowsByRole()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        seed(harness, household());
        MemberPrivacySheet *teen = openPrivacy(harness, 2);
        QVERIFY(teen);
        // The seven rows a teen's sheet shows, in order.
        const QStringList teenRows {"Bloquear Mensagens e Chamadas Estranhas",
                                    "Aprovação dos Pais para Novos Amigos",
                                    "Busca Global por Vesk Tag",
                                    "Compartilhar Localização com Responsáveis",
                                    "Alerta de Bateria Fraca (< 15%)",
                                    "Restringir Mídias e Arquivos Externos",
                                    "Gravação Automática de Áudio no SOS"};
        QCOMPARE(titles(teen), teenRows);
        // The name sits between Unicode isolate marks, so its text direction cannot disturb the
        // rest of the line.
        QVERIFY(showsText(teen, "\u2068Téo\u2069 • Adolescente (Autonomia Orientada)"));
        // Waits for the layer to be gone before opening the next sheet, so topLayer then finds the
        // new one.
        topLayer(harness)->dismiss();
        QTRY_VERIFY(!topLayer(harness));
        MemberPrivacySheet *senior = openPrivacy(harness, 3);
        // The senior sheet is the teen list without the parental approval row and with a different
        // first row.
        QStringList seniorRows = teenRows;
        seniorRows.removeAt(1);
        seniorRows[0] = "Escudo Anti-Golpe (Bloquear Desconhecidos)";
        QCOMPARE(titles(senior), seniorRows);
        QCOMPARE(senior->tiles().first()->description(),
                 QStringLiteral("Preferência guardada: só contatos cadastrados ligarem ou enviarem mensagens "
                                "para o idoso"));
    }

    // FailingPreferences lets the test make the store fail on demand with block() and work again
    // with heal().
    void privacyWorkingCopyAndSave()
    {
        FailingPreferences file;
        MainWindowHarness harness;
        harness.usePreferencesFile(file.path());
        QVERIFY(harness.start());
        QList<ZorpFamilyMemberEntity> members = household();
        // The child is seeded with flags that differ from the defaults, so resetting to the
        // defaults is a visible change.
        members[1].privacySettings.allowPublicDirectorySearch = true;
        members[1].privacySettings.shareRealtimeLocation = false;
        seed(harness, members);
        // Reads through a fresh data source over the same preferences, so it sees only what was
        // stored and never the sheet's working copy.
        const auto stored = [&harness] {
            return FamilyLocalDataSource(harness.root().preferences())
                .getInitialOrSavedPlan()
                .members.at(1)
                .privacySettings;
        };
        const ZorpMemberPrivacySettingsEntity before = stored();

        // The layer opens at 84 % of the window; the handle drags it up to 95 % at most.
        MemberPrivacySheet *sheet = openPrivacy(harness, 1);
        QVERIFY(sheet);
        tulvane::TulvaneModalLayer *layer = topLayer(harness);
        const int height = harness.window().height();
        // The truncation matches int(): a window 800 high gives a surface 672 high.
        QCOMPARE(layer->surface()->height(), int(height * 0.84));
        auto *handle = sheet->findChild<tulvane::TulvaneSheetHandle *>();
        // Dragging up by 200 is meant to reach the 95 % cap and stop there.
        drag(handle, -200);
        QCOMPARE(layer->surface()->height(), int(height * 0.95));
        screenshot(harness, "family_privacy_sheet");

        // The directory description follows the switch at once.
        PrivacyToggleTile *directory = sheet->tiles().at(2);
        QCOMPARE(directory->description(),
                 QStringLiteral("Preferência guardada: aparecer na busca pública por @apelido"));
        click(directory->toggle());
        QCOMPARE(directory->description(),
                 QStringLiteral("Preferência guardada: ficar fora da busca, amizades só pelo QR Code"));

        // Defaults, then closed without saving: nothing stored.
        click(sheet->defaultsButton());
        // The defaults are those of the child's role.
        QCOMPARE(sheet->workingCopy(), ZorpMemberPrivacySettingsEntity::defaultForRole(Role::dependentChild));
        // Escape closes the sheet without saving.
        QTest::keyClick(sheet->saveButton(), Qt::Key_Escape);
        QTRY_VERIFY(!topLayer(harness));
        QCOMPARE(stored(), before);

        // Reopened with the stored flags; saving without a change stores them and says so.
        sheet = openPrivacy(harness, 1);
        // The reopened sheet starts from the stored flags, not from the defaults that were
        // discarded.
        QCOMPARE(sheet->workingCopy(), before);
        click(sheet->saveButton());
        QTRY_VERIFY(!topLayer(harness));
        QVERIFY(shownNotice(harness));
        QCOMPARE(shownNotice(harness)->text,
                 QStringLiteral("Configurações de privacidade de \u2068Lua\u2069 salvas!"));
        QCOMPARE(shownNotice(harness)->kind, tulvane::TulvaneNotice::Kind::Success);

        // A store that fails: a red notice with the holder's words, and the flags as they were.
        sheet = openPrivacy(harness, 1);
        click(sheet->tiles().at(0)->toggle());
        clearNotices(harness);
        // The next write fails, so the save must report a failure and store nothing.
        file.block();
        click(sheet->saveButton());
        // Polled, since the failure notice may arrive after the click returns.
        QTRY_VERIFY(shownNotice(harness)
                    && shownNotice(harness)->kind == tulvane::TulvaneNotice::Kind::Failure);
        QVERIFY(shownNotice(harness)->text.startsWith(
            QStringLiteral("Erro ao atualizar configurações de privacidade: ")));
        file.heal();
        QCOMPARE(stored(), before);

        // Dragged below half the window and let go: closed, nothing stored.
        sheet = openPrivacy(harness, 1);
        click(sheet->tiles().at(0)->toggle());
        // From 84 % of the height, dragging down by 40 % leaves the sheet at 44 %, below the half
        // that closes it.
        drag(sheet->findChild<tulvane::TulvaneSheetHandle *>(), int(height * 0.4));
        QTRY_VERIFY(!topLayer(harness));
        QCOMPARE(stored(), before);
    }

    // One row has a tag stored without the @, the other has no tag at all. In both, the sheet must
    // show the tag with an @.
    void friendQrShowsTheStoredTag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored without @") << "Lua" << std::optional<QString>("lua_do_mar") << "@lua_do_mar";
        QTest::newRow("none stored: from the name")
            << "Lúa Maria 2" << std::optional<QString>() << "@lamaria2";
    }

    void friendQrShowsTheStoredTag()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, tag);
        QFETCH(QString, shown);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        const ZorpFamilyMemberEntity child
            = member("mem_lua", name, Role::dependentChild, std::nullopt, false, tag);
        ZorpQrViewModal::show(harness.rootScreen(), child);
        auto *sheet = qobject_cast<ZorpQrViewModal *>(topLayer(harness)->content());
        QVERIFY(sheet);
        QCOMPARE(labelTexts(sheet, "friendQrTag"), QStringList {shown});
        // The QR text must parse as a vesk URL whose name parameter decodes back to the exact
        // name. It may contain no raw space.
        const QUrl link(sheet->qrCode()->text());
        QCOMPARE(link.scheme(), QStringLiteral("vesk"));
        QCOMPARE(QUrlQuery(link).queryItemValue("name", QUrl::FullyDecoded), name);
        QVERIFY(!sheet->qrCode()->text().contains(' '));
        click(sheet->copyButton());
        // Copy places exactly the shown tag on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
        QCOMPARE(shownNotice(harness)->text,
                 QStringLiteral("Vesk Tag ") + shown + QStringLiteral(" copiada!"));
        QCOMPARE(shownNotice(harness)->durationMs, 2000);
        click(sheet->doneButton());
        QTRY_VERIFY(!topLayer(harness));
    }

    // FailingPreferences again lets the test make the request's store fail.
    void friendAddSendsOnlyRealInput()
    {
        FailingPreferences file;
        MainWindowHarness harness;
        harness.usePreferencesFile(file.path());
        QVERIFY(harness.start());
        seed(harness, household());
        FamilyCubit &holder = harness.scope().familyCubit();
        const ZorpFamilyMemberEntity lua = household().at(1);
        ZorpQrScanModal::show(harness.rootScreen(), holder, lua);
        auto *sheet = qobject_cast<ZorpQrScanModal *>(topLayer(harness)->content());
        // The field has focus on open, and the scan line animates within 10 % to 90 % of its
        // travel.
        QVERIFY(sheet && sheet->field()->hasFocus());
        QTRY_VERIFY(sheet->viewfinder()->isAnimating());
        const qreal at = sheet->viewfinder()->scanPosition();
        QVERIFY(at >= 0.1 && at <= 0.9);

        // Blanks: nothing happens, by button or Enter.
        QTest::keyClicks(sheet->field(), "   ");
        click(sheet->sendButton());
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QCOMPARE(topLayer(harness)->content(), sheet);
        QVERIFY(holder.state().allPermissions.isEmpty());

        // Enter sends the trimmed text; the notice names it without the spaces.
        sheet->field()->setText("  @teo_ramos  ");
        // QPointer because the viewfinder may be deleted along with the sheet. Either deleted or
        // stopped passes.
        QPointer<ScanViewfinder> viewfinder(sheet->viewfinder());
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(!topLayer(harness));
        QVERIFY(!viewfinder || !viewfinder->isAnimating());
        QCOMPARE(holder.state().allPermissions.size(), 1);
        // The stored tag is the trimmed text, and the request is tied to the child the sheet was
        // opened for.
        QCOMPARE(holder.state().allPermissions.first().contactZorpTag, std::optional<QString>("@teo_ramos"));
        QCOMPARE(holder.state().allPermissions.first().dependentMemberId, lua.id);
        QCOMPARE(shownNotice(harness)->text,
                 QStringLiteral("Pedido registrado neste aparelho: @teo_ramos. Um responsável "
                                "precisa aprová-lo no Vesk Família."));

        // Reopened empty; a store that fails says so in red and adds nothing.
        ZorpQrScanModal::show(harness.rootScreen(), holder, lua);
        sheet = qobject_cast<ZorpQrScanModal *>(topLayer(harness)->content());
        QVERIFY(sheet->field()->text().isEmpty());
        sheet->field()->setText("bia");
        clearNotices(harness);
        file.block();
        click(sheet->sendButton());
        // The sheet closes even when the store fails, and the failure is shown afterwards as a red
        // notice.
        QTRY_VERIFY(!topLayer(harness));
        file.heal();
        QTRY_VERIFY(shownNotice(harness)
                    && shownNotice(harness)->kind == tulvane::TulvaneNotice::Kind::Failure);
        QVERIFY(
            shownNotice(harness)->text.startsWith(QStringLiteral("Erro ao solicitar amizade via QR/Tag: ")));
        // Reloads from the store: still one permission, so the failed request was not kept.
        holder.loadFamilyData();
        QCOMPARE(holder.state().allPermissions.size(), 1);
    }
};

// Returns QTest's failure count for main to add up.
int runSheetsTests(int argc, char **argv)
{
    SheetsTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "sheets_test.moc"
