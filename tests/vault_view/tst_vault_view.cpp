// Guards the workspace home and personal vault: sizes and dates, the shortcuts per workspace, the recent
// items, the note and to-do dialogs' rules, rows kept by id, copying, hidden links and uploads through
// the picker seam to the chat fake (with its refusal shown), on the signed-in main window.
#include "core/platform/file_picker.h"
#include "fakes/demo_seed.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/vault/personal_vault_view.h"
#include "features/chat/presentation/widgets/vault/vault_formats.h"
#include "features/chat/presentation/widgets/vault/vault_home_page.h"
#include "features/chat/presentation/widgets/vault/vault_item_list.h"
#include "features/chat/presentation/widgets/vault/vault_item_row.h"
#include "support/fake_file_picker.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

QJsonObject stored(const QString &id, const char *type, const QString &title, int minutesAgo,
                   QJsonObject extra = {})
{
    extra.insert("id", id);
    extra.insert("type", QLatin1String(type));
    extra.insert("title", title);
    // Only a missing key gets the empty default, so entries that pass their own content keep it,
    // and every stored item still carries a content field.
    if (!extra.contains("content"))
        extra.insert("content", QString());
    extra.insert("isPersonal", true);
    extra.insert("workspaceId", QStringLiteral("ws-personal"));
    // The cast to qint64 comes before the multiply, so the offset is computed in 64 bits. Example:
    // minutesAgo 9 gives now minus 540000 ms, so a larger number means an older item.
    extra.insert("createdAt", QDateTime::currentMSecsSinceEpoch() - qint64(minutesAgo) * 60000);
    return extra;
}

// Ana's vault as an earlier run left it, newest first.
QJsonArray storedVault()
{
    // Nine items: three notes, three to-dos, one link, one image and one file, with minutesAgo
    // rising from 1 to 9 so n1 is newest. The tests below lean on these counts: nine in state,
    // three notes, three to-dos and two files, since the link shows on no page. The image's 1536
    // bytes match the "1.5 KB" case in the formats table.
    return {stored("n1", "note", "Ideias do trimestre", 1, {{"content", "Automatizar o relatório semanal"}}),
            stored("t1", "todo", "Revisar contrato", 2, {{"isCompleted", true}}),
            stored("l1", "link", "Documentação", 3, {{"url", "https://example.com"}}),
            stored("i1", "image", "quadro.png", 4, {{"url", "/uploads/quadro.png"}, {"fileSize", 1536}}),
            stored("n2", "note", "Receita", 5, {{"content", "Pão de queijo"}}),
            stored("t2", "todo", "Ligar para o banco", 6),
            stored("f1", "file", "notas.txt", 7, {{"url", "/uploads/notas.txt"}}),
            stored("n3", "note", "Senha do wi-fi da casa", 8),
            stored("t3", "todo", "Comprar presente", 9)};
}

PersonalVaultView *vault(MainWindowHarness &harness)
{
    // Searches the whole tree under the root screen for the first PersonalVaultView. The result
    // can be null until the vault has been built, which is why one caller checks it.
    return harness.rootScreen()->findChild<PersonalVaultView *>();
}

tulvane::TulvaneModalLayer *topLayer(QWidget *widget)
{
    // Tests treat a null top layer as "no dialog is open" and wait on that after confirming or
    // dismissing.
    return tulvane::TulvaneOverlay::of(widget).topLayer();
}

// Titles come back in displayed row order, so a comparison checks both which rows exist and their
// order.
QStringList titlesOf(const VaultItemList *list)
{
    QStringList titles;
    for (const VaultItemRow *row : list->rows())
        titles.append(row->item().title);
    return titles;
}

// The notice on show and the queued ones are searched together, with the current one put first. An
// empty prefix matches any text of that kind, because every string starts with the empty string.
bool noticeWith(QWidget *widget, tulvane::TulvaneNotice::Kind kind, const QString &prefix)
{
    tulvane::TulvaneSnackbarHost *host = tulvane::TulvaneOverlay::of(widget).snackbars();
    QList<tulvane::TulvaneNotice> all = host->pending();
    if (host->current())
        all.prepend(*host->current());
    return std::any_of(all.cbegin(), all.cend(), [&](const tulvane::TulvaneNotice &notice) {
        return notice.kind == kind && notice.text.startsWith(prefix);
    });
}

// Saves a picture of the whole main window under the given name. With keepBanner left false, a
// pending sign-in notification is dismissed first.
void shoot(MainWindowHarness &harness, const char *name, bool keepBanner = false)
{
    // The sign-in's announcements (the group invite) would cover the top of every picture.
    if (!keepBanner && harness.state().incomingNotificationMessage) {
        // After dismissing, the helper waits until the bannerCard widget is hidden, because it may
        // still be visible right after the call.
        harness.chat().dismissNotification();
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.rootScreen()->findChild<QWidget *>("bannerCard")->isVisible(); }));
    }
    // Pending layout and paint events are flushed so the grab shows the current state.
    QApplication::processEvents();
    QVERIFY(!ScreenArtifacts::saveScreenshot(&harness.window(), QLatin1String(name)).isEmpty());
}

bool startWithVault(MainWindowHarness &harness)
{
    // The stored items go in under the signed-in user's preference key before start(), so the
    // vault loads them as earlier data. Setting them after start would not seed the initial load.
    harness.setPreference(QStringLiteral("corvanek_vault_items_u-ana"), storedVault());
    if (!harness.start())
        return false;
    harness.chat().openSelfVault();
    // Succeeds only once all nine seeded items are in the current vault; a failed start returns
    // false before the vault is opened.
    return harness.waitForState([](const ChatState &s) { return s.currentVaultItems().size() == 9; });
}

} // namespace

// The first three pairs of slots are pure, data-driven checks of the formatting and classification
// helpers. The last three drive a real main window, each through its own harness.
class VaultViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows sit at the unit boundaries. 1023 stays in bytes, 1024 turns into "1.0 KB", 1536/1024
    // gives "1.5 KB", and 1048576 = 1024·1024 gives "1.0 MB".
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
    }

    void formats()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(vaultFormatBytes(bytes), expected);
        // The date format is day/month, "às", then hour:minute, all zero-padded: 5 March 09:07
        // reads "05/03 às 09:07". This check repeats unchanged for every byte row.
        QCOMPARE(vaultFormatDate(QDateTime(QDate(2026, 3, 5), QTime(9, 7))),
                 QStringLiteral("05/03 às 09:07"));
    }

    // Only the last extension decides the kind, and case does not matter. "FOTO.PNG" is an image,
    // "fotos.png.zip" is a file, and a name with no dot is a file. The enum travels as int so it
    // fits a QTest column.
    void uploadKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("png in capitals") << "FOTO.PNG" << int(VaultItemType::image);
        QTest::newRow("jpeg") << "praia.jpeg" << int(VaultItemType::image);
        QTest::newRow("no dot") << "LEIAME" << int(VaultItemType::file);
        QTest::newRow("last extension counts") << "fotos.png.zip" << int(VaultItemType::file);
    }

    void uploadKinds()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(vaultAssetType(name)), type);
    }

    // A personal workspace always gets the same four shortcuts. A corporate one gets "Abrir
    // #geral" only when a text channel named geral exists, and "Entrar no Huddle" only when a
    // voice huddle exists, followed by "Criar Canal" and "Nova Nota". Each "\n" splits a label
    // onto two lines.
    void shortcutsPerWorkspace_data()
    {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("personal") << true << QStringList {}
                                  << QStringList {"Adicionar\nContato", "Criar\nGrupo", "Nova\nNota",
                                                  "Nova\nTarefa"};
        QTest::newRow("corporate with geral and a room")
            << false << QStringList {"text:geral", "voice:Sala"}
            << QStringList {"Abrir\n#geral", "Entrar no\nHuddle", "Criar\nCanal", "Nova\nNota"};
        QTest::newRow("corporate without geral or rooms")
            << false << QStringList {"text:avisos"} << QStringList {"Criar\nCanal", "Nova\nNota"};
    }

    void shortcutsPerWorkspace()
    {
        QFETCH(bool, personal);
        QFETCH(QStringList, channels);
        QFETCH(QStringList, expected);
        // The state is built by hand with no harness, so shortcutLabels is checked purely as a
        // function of ChatState.
        ChatState state;
        WorkspaceEntity workspace;
        workspace.id = personal ? ChatState::kPersonalWorkspaceId : QStringLiteral("corp-x");
        workspace.name = QStringLiteral("X");
        workspace.isPersonal = personal;
        state.workspaces = {workspace};
        state.selectedWorkspaceId = workspace.id;
        QList<ChannelEntity> list;
        // Each spec reads "kind:name". section(':', 1) yields the name and the id "c-"+name; any
        // spec not starting with "voice" becomes a text channel.
        for (const QString &spec : channels) {
            ChannelEntity channel;
            channel.id = QStringLiteral("c-") + spec.section(':', 1);
            channel.name = spec.section(':', 1);
            channel.type = spec.startsWith("voice") ? ChannelType::voiceHuddle : ChannelType::text;
            list.append(channel);
        }
        // Channels are keyed by the same id as selectedWorkspaceId; with any other key the page
        // would find no channels.
        state.channelsByWorkspace.insert(workspace.id, list);
        QCOMPARE(VaultHomePage::shortcutLabels(state), expected);
    }

    // One long scenario in which each step depends on what the earlier ones left behind: item
    // counts, the tab shown and row order.
    void pagesDialogsAndRows()
    {
        MainWindowHarness harness;
        QVERIFY(startWithVault(harness));
        PersonalVaultView *view = vault(harness);
        QVERIFY(view);
        QVERIFY(QTest::qWaitFor([&] { return view->isVisible(); }));
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("Meu Espaço"));
        QCOMPARE(view->badgeLabel()->text(), QStringLiteral("🏠 Pessoal"));
        QCOMPARE(view->currentTab(), int(PersonalVaultView::Home));

        // Two notes and two to-dos, newest first; "Ver todos" opens the notes.
        QCOMPARE(view->home()->recentTiles().size(), 4);
        shoot(harness, "vault_home_personal");
        ScreenChecks::verifyDesign(view);
        view->home()->seeAllButton()->click();
        QCOMPARE(view->currentTab(), int(PersonalVaultView::Notes));

        // Links appear nowhere; images come before files.
        QCOMPARE(titlesOf(view->notes()),
                 (QStringList {"Ideias do trimestre", "Receita", "Senha do wi-fi da casa"}));
        QCOMPARE(titlesOf(view->todos()),
                 (QStringList {"Revisar contrato", "Ligar para o banco", "Comprar presente"}));
        QCOMPARE(titlesOf(view->files()), (QStringList {"quadro.png", "notas.txt"}));
        // The second file row is notas.txt, which has no fileSize. Its detail is the separator
        // followed by the date, with an empty size part, while quadro.png's first segment is "1.5
        // KB".
        const QString date = vaultFormatDate(view->files()->rows()[1]->item().createdAt);
        QCOMPARE(view->files()->rows()[0]->detailLabel()->text().section(QStringLiteral(" • "), 0, 0),
                 QStringLiteral("1.5 KB"));
        QCOMPARE(view->files()->rows()[1]->detailLabel()->text(), QStringLiteral(" • ") + date);
        shoot(harness, "vault_notes");
        ScreenChecks::verifyDesign(view);

        // Copy: the title, two line breaks and the content.
        QTest::mouseClick(view->notes()->rows()[0]->copyButton(), Qt::LeftButton);
        // The copied text is the title, a blank line and then the content.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Ideias do trimestre\n\nAutomatizar o relatório semanal"));
        QVERIFY(noticeWith(view, tulvane::TulvaneNotice::Kind::Info, QStringLiteral("Copiado para a área")));

        // A note with only content is "Sem título"; the existing rows stay the same widgets.
        QPointer<VaultItemRow> kept = view->notes()->rows()[0];
        // The floating button opens the note dialog as the top modal layer, and the next steps
        // look up its fields by object name.
        QTest::mouseClick(view->notes()->floatingButton(), Qt::LeftButton);
        QVERIFY(topLayer(view));
        auto *content = topLayer(view)->findChild<QPlainTextEdit *>("noteContent");
        // The surrounding spaces are trimmed, so the content is stored as "Ligar às 10h". The
        // title is left empty, so the row shows "Sem título".
        content->setPlainText("  Ligar às 10h  ");
        QTest::mouseClick(topLayer(view)->findChild<QPushButton *>("confirmButton"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !topLayer(view); }));
        QCOMPARE(titlesOf(view->notes()).first(), QStringLiteral("Sem título"));
        QCOMPARE(view->notes()->rows().first()->item().content, QStringLiteral("Ligar às 10h"));
        QVERIFY(kept);
        // The new note is newest, so it goes on top and the former first row moves to index 1. The
        // QPointer would have been cleared had the list rebuilt its rows instead of keeping the
        // widget.
        QCOMPARE(view->notes()->rows()[1], kept.data());

        // Both blank: nothing stored, the dialog closes all the same.
        const qsizetype before = harness.state().vaultItems.size();
        // A title of spaces and empty content store nothing, yet the dialog still closes; the item
        // count is compared with the count taken before.
        QTest::mouseClick(view->notes()->floatingButton(), Qt::LeftButton);
        topLayer(view)->findChild<tulvane::TulvaneTextField *>("noteTitle")->setText("   ");
        QTest::mouseClick(topLayer(view)->findChild<QPushButton *>("confirmButton"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !topLayer(view); }));
        QCOMPARE(harness.state().vaultItems.size(), before);

        // To-dos: blanks add nothing; Enter adds; the check toggles; delete is at once.
        view->setCurrentTab(PersonalVaultView::Todos);
        QTest::mouseClick(view->todos()->floatingButton(), Qt::LeftButton);
        QLineEdit *field = topLayer(view)->findChild<tulvane::TulvaneTextField *>("todoTitle")->lineEdit();
        // Two spaces and Return close the to-do dialog without adding anything, just like a blank
        // note.
        QTest::keyClicks(field, "  ");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !topLayer(view); }));
        QCOMPARE(harness.state().vaultItems.size(), before);
        QTest::mouseClick(view->todos()->floatingButton(), Qt::LeftButton);
        field = topLayer(view)->findChild<tulvane::TulvaneTextField *>("todoTitle")->lineEdit();
        QTest::keyClicks(field, "Pagar a luz");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !topLayer(view); }));
        QCOMPARE(titlesOf(view->todos()).first(), QStringLiteral("Pagar a luz"));
        // The new to-do is on top. Clicking its check marks it completed in state and leaves the
        // box checked.
        VaultItemRow *pending = view->todos()->rows()[0];
        pending->check()->click();
        QVERIFY(harness.state().currentVaultItems().first().isCompleted);
        QVERIFY(pending->check()->isChecked());
        shoot(harness, "vault_todos");
        ScreenChecks::verifyDesign(view);
        // Deleting needs no confirmation: the list is back to the three seeded to-dos at once,
        // with no wait in between.
        QTest::mouseClick(pending->deleteButton(), Qt::LeftButton);
        QCOMPARE(titlesOf(view->todos()),
                 (QStringList {"Revisar contrato", "Ligar para o banco", "Comprar presente"}));

        view->setCurrentTab(PersonalVaultView::Files);
        shoot(harness, "vault_files");
        ScreenChecks::verifyDesign(view);

        // With only to-dos, "Ver todos" still opens the notes.
        for (const char *id : {"n1", "n2", "n3"})
            harness.chat().deleteVaultItem(QLatin1String(id));
        // The first loop removes the seeded notes by id. This loop removes every note left, such
        // as the "Sem título" one, whose id the test never learned.
        for (const VaultItemEntity &item : harness.state().currentVaultItems()) {
            if (item.type == VaultItemType::note)
                harness.chat().deleteVaultItem(item.id);
        }
        view->setCurrentTab(PersonalVaultView::Home);
        // Three to-dos remain but only two tiles show, just as the full vault showed two to-dos.
        QCOMPARE(view->home()->recentTiles().size(), 2);
        view->home()->seeAllButton()->click();
        QCOMPARE(view->currentTab(), int(PersonalVaultView::Notes));
        // With no notes, the Notes page shows its empty state instead of rows.
        QVERIFY(view->notes()->emptyState()->isVisible());
    }

    // Starts with no seeded vault. The personal home's fourth shortcut is "Nova Tarefa", which
    // both switches to the To-dos tab and opens the to-do dialog.
    void homeShortcutsOpenTheirPages()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().openSelfVault();
        PersonalVaultView *view = vault(harness);
        QVERIFY(QTest::qWaitFor([&] { return view->isVisible(); }));
        QList<QToolButton *> shortcuts = view->home()->shortcuts();
        QCOMPARE(shortcuts.size(), 4);
        QTest::mouseClick(shortcuts[3], Qt::LeftButton);
        QCOMPARE(view->currentTab(), int(PersonalVaultView::Todos));
        QVERIFY(topLayer(view) && topLayer(view)->findChild<QWidget *>("vaultTodoDialog"));
        topLayer(view)->dismiss();
        QVERIFY(QTest::qWaitFor([&] { return !topLayer(view); }));

        // The company's home: its name, the channel and huddle shortcuts.
        // A conversation in between: the vault starts again on "Início".
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        harness.chat().selectChannel(DemoSeed::engenhariaId());
        QVERIFY(QTest::qWaitFor([&] { return !view->isVisible(); }));
        harness.chat().openSelfVault();
        QVERIFY(QTest::qWaitFor([&] { return view->isVisible(); }));
        QCOMPARE(view->currentTab(), int(PersonalVaultView::Home));
        // The workspace name is wrapped in Unicode first-strong-isolate and
        // pop-directional-isolate marks.
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("\u2068Vesk Demo\u2069"));
        shortcuts = view->home()->shortcuts();
        // Four shortcuts match the corporate case with #geral and a huddle.
        QCOMPARE(shortcuts.size(), 4);
        // The company's members replace the personal contacts once their list arrives.
        QVERIFY(QTest::qWaitFor([&] {
            const QList<WorkspaceMemberEntity> &members = harness.state().members;
            return std::any_of(members.begin(), members.end(), [](const WorkspaceMemberEntity &member) {
                return member.name == QLatin1String("Diego Martins");
            });
        }));
        shoot(harness, "vault_home_corporate");
        ScreenChecks::verifyDesign(view);
        // The first corporate shortcut opens #geral, which shows up as the selected channel.
        QTest::mouseClick(shortcuts[0], Qt::LeftButton);
        QCOMPARE(harness.state().selectedChannelId, DemoSeed::geralId());
    }

    void uploadsThroughThePicker()
    {
        QTemporaryDir dir;
        // Each file is 2048 bytes of 'x' in the temporary directory, and its path is returned. The
        // upload's fileSize is later compared with 2048.
        const auto write = [&](const QString &name) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(2048, 'x'));
            return file.fileName();
        };
        testsupport::FakeFilePicker picker;
        // While the seam is in scope, the app's file picker is the fake one. Its answers are
        // consumed one per click, in order: image, file, cancel, and a file whose upload will be
        // refused. The clicks below must keep that order.
        FilePicker::Override seam(picker);
        picker.answerNext(write("FOTO.PNG"));
        picker.answerNext(write("LEIAME"));
        picker.answerNext(std::nullopt);
        picker.answerNext(write("falha.pdf"));

        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().openSelfVault();
        PersonalVaultView *view = vault(harness);
        QVERIFY(QTest::qWaitFor([&] { return view->isVisible(); }));
        view->setCurrentTab(PersonalVaultView::Files);
        // Nothing is seeded here, so the Files page starts empty.
        QVERIFY(view->files()->emptyState()->isVisible());
        QPushButton *send = view->files()->floatingButton();

        QTest::mouseClick(send, Qt::LeftButton);
        // "FOTO.PNG" is classed as an image by its extension and stored with the written size.
        QVERIFY(harness.waitForState([](const ChatState &s) { return !s.currentVaultItems().isEmpty(); }));
        QCOMPARE(harness.state().currentVaultItems().first().type, VaultItemType::image);
        QCOMPARE(harness.state().currentVaultItems().first().fileSize, std::optional<qint64>(2048));
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(harness.waitForState([](const ChatState &s) { return s.currentVaultItems().size() == 2; }));
        // "LEIAME" is newer, so it comes first in state, and having no dot it is a file.
        QCOMPARE(harness.state().currentVaultItems().first().title, QStringLiteral("LEIAME"));
        QCOMPARE(harness.state().currentVaultItems().first().type, VaultItemType::file);
        // On the page, images come before files, so "FOTO.PNG" leads even though "LEIAME" is
        // newer.
        QCOMPARE(titlesOf(view->files()), (QStringList {"FOTO.PNG", "LEIAME"}));

        // Cancelled: nothing asked of the server.
        QTest::mouseClick(send, Qt::LeftButton);
        // QTRY_COMPARE polls until the third picker request is recorded. The cancel adds nothing,
        // which the later count of two confirms.
        QTRY_COMPARE(picker.requests().size(), 3);

        // Refused: a red notice with the upload's failure, nothing added.
        harness.service.chat().files().setUploadStatus(500, "indisponível");
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return noticeWith(view, tulvane::TulvaneNotice::Kind::Failure, QString()); }));
        QCOMPARE(harness.state().currentVaultItems().size(), 2);
        // Told at once: the failure is on show, not waiting behind the upload's "Enviando …".
        tulvane::TulvaneSnackbarHost *snackbars = tulvane::TulvaneOverlay::of(view).snackbars();
        // The failure must be the notice on show, not queued behind the upload's progress notice,
        // and no "Enviando" info may remain either current or pending.
        QVERIFY(snackbars->current());
        QCOMPARE(snackbars->current()->kind, tulvane::TulvaneNotice::Kind::Failure);
        QVERIFY(!noticeWith(view, tulvane::TulvaneNotice::Kind::Info, QStringLiteral("Enviando")));
    }
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order; the
// moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(VaultViewTest)
#include "tst_vault_view.moc"
