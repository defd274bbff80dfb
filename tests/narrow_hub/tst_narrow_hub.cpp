// Guards the narrow-window hub: chips per workspace kind and their fixed counts, the sections a filter
// and a search leave, the "Novo" of direct messages, long presses on voice rooms, the own row leading to
// the vault, the keyboard, the workspace picker and the family button, on the signed-in main window at
// 420 px; and the hub and a conversation in the smallest window.
#include "core/page_navigator.h"
#include "corvanek_zorp_app.h"
#include "fakes/demo_seed.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/hub/hub_list_model.h"
#include "features/chat/presentation/widgets/hub/hub_list_view.h"
#include "features/chat/presentation/widgets/hub/hub_row_delegate.h"
#include "features/chat/presentation/widgets/hub/mobile_chat_hub.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_overlay.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

// Window size most tests start in; only the smallest-window test uses another, and the data rows
// of the request-card test derive their right-edge point from its width.
constexpr QSize kNarrow {420, 720};

ZorpMainView *mainView(MainWindowHarness &harness)
{
    // qobject_cast yields null when the root screen is anything other than a ZorpMainView; hub()
    // dereferences the result unchecked, so it is only called after harness.start has succeeded.
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

MobileChatHub *hub(MainWindowHarness &harness)
{
    // findChild searches recursively and returns the first match or null, which the tests that
    // QVERIFY the view rely on; the hub can be replaced (see the vault back button), so callers
    // fetch it again rather than keep an old pointer.
    return mainView(harness)->hubSlot()->findChild<MobileChatHub *>();
}

QStringList chipTexts(MobileChatHub *view)
{
    // Labels are collected in display order, so comparing lists also checks the chips' order;
    // counts are part of each label, e.g. "👥 Grupos (3)".
    QStringList texts;
    for (QPushButton *chip : view->chips())
        texts.append(chip->text());
    return texts;
}

QStringList titles(MobileChatHub *view)
{
    QStringList texts;
    // Titles and empty-state hints are gathered together in model order, so one expected list pins
    // both which sections appear and which of them show a hint instead of rows.
    for (const HubRow &row : view->model()->rows()) {
        if (row.kind == HubRowKind::Title || row.kind == HubRowKind::Hint)
            texts.append(row.text);
    }
    return texts;
}

// Linear scan that returns the first matching row index, or -1 when none matches; tests assert
// presence with ">= 0".
int rowWhere(MobileChatHub *view, const std::function<bool(const HubRow &)> &test)
{
    const QList<HubRow> &rows = view->model()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (test(rows[i]))
            return i;
    }
    return -1;
}

// Shows the row and gives a point on the part `hit` of it.
QPoint pointOn(MobileChatHub *view, int row, HubHit hit)
{
    // Scrolling first makes rowRect valid for rows below the visible area, and processEvents lets
    // the scroll settle before the geometry is read.
    view->list()->scrollTo(view->model()->index(row));
    QApplication::processEvents();
    const QRect rect = view->list()->rowRect(row);
    // The point follows layoutHubRow for the row's current rect rather than fixed offsets; Body
    // aims at the title's centre and every other hit kind, such as New or JoinLeave, at the
    // button's centre.
    const HubRowLayout l = layoutHubRow(*view->model()->rowAt(row), rect);
    if (hit == HubHit::Body)
        return l.title.center();
    return l.button.center();
}

// The first column of a line of `image`, from the left, drawn in something else than `background`.
int firstDrawnColumn(const QImage &image, int y, const QColor &background)
{
    // A pixel counts as drawn when its summed RGB distance from the background exceeds 12: against
    // (240,240,240), a pixel (236,238,245) scores 4+2+5=11 and is still background, while one
    // scoring 13 is drawn.
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green())
                + qAbs(pixel.blue() - background.blue())
            > 12)
            return x;
    }
    // A line drawn entirely in the background colour gives -1, so two blank lines would compare
    // equal.
    return -1;
}

bool startCompany(MainWindowHarness &harness, QSize size = kNarrow)
{
    // Returning false instead of failing here lets the caller's QVERIFY stop the test at the call
    // site.
    if (!harness.start(QLatin1String(MainWindowHarness::kAna), size))
        return false;
    harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    // Waiting for the company's members means the hub already lists the company sections when the
    // caller reads it.
    return harness.waitForMembers(5);
}

} // namespace

// Each slot builds its own MainWindowHarness, so no window or chat state carries from one test to
// the next.
class NarrowHubTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The smallest window the main window allows: nothing shrinks it further, the hub's header keeps
    // its controls side by side, and the hub and an open conversation lay out with every text whole.
    void smallestWindowLaysOutTheHubAndAConversation()
    {
        MainWindowHarness harness;
        QVERIFY(startCompany(harness, CorvanekZorpApp::kMinimumSize));
        // QTRY polls because the minimum size may be applied only after the window has settled.
        QTRY_COMPARE(harness.window().minimumSize(), CorvanekZorpApp::kMinimumSize);
        // Asking for 100x100 and still getting kMinimumSize proves the minimum is enforced, not
        // merely reported.
        harness.resize({100, 100});
        QCOMPARE(harness.window().size(), CorvanekZorpApp::kMinimumSize);
        MobileChatHub *view = hub(harness);
        QVERIFY(view && view->isVisible());
        QVERIFY(harness.waitAtRest());
        // The five header controls must each be visible, at least as wide as their minimum size
        // hint, and overlap none of the others; the inner loop starts at i + 1, so each of the 10
        // pairs is checked once.
        const QList<QWidget *> controls {view->workspaceButton(), view->profileBadge(), view->createButton(),
                                         view->addContactButton(), view->familySlot()};
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY(controls[i]->isVisible()
                    && controls[i]->width() >= controls[i]->minimumSizeHint().width());
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(ScreenChecks::describe(controls[i]) + QStringLiteral(" over ")
                                    + ScreenChecks::describe(controls[j])));
        }
        ScreenChecks::verifyDesign(view);
        QVERIFY(ScreenChecks::contentsThatOverlap(view).isEmpty());
        // A non-empty result is the only check on the screenshot.
        QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), "hub_smallest_window").size() > 0);

        ZorpMainView *main = mainView(harness);
        main->openConversation(DemoSeed::engenhariaId());
        // QTRY polls because the switch from the hub to the channel area may happen after
        // openConversation returns.
        QTRY_COMPARE(main->shownContent(), static_cast<QWidget *>(main->channelArea()));
        QVERIFY(harness.waitForHistory());
        QVERIFY(harness.waitAtRest());
        ScreenChecks::verifyDesign(main->channelArea());
        QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), "conversation_smallest_window").size()
                > 0);
    }

    void chipsPerWorkspaceKind()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), kNarrow));
        MobileChatHub *view = hub(harness);
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QVERIFY(harness.state().isCurrentWorkspacePersonal());
        // At least two members must be loaded before the contacts count is read, or the expected
        // label would use a partial count.
        QVERIFY(harness.waitForState([](const ChatState &s) { return s.members.size() >= 2; }));
        const ChatState &personal = harness.state();
        const QList<ChannelEntity> channels = personal.currentWorkspaceChannels();
        // The groups count is derived from text channels only: three text channels and two members
        // give "👥 Grupos (3)" and "👤 Contatos (2)".
        const auto groups = std::count_if(channels.cbegin(), channels.cend(),
                                          [](const ChannelEntity &c) { return c.type == ChannelType::text; });
        QCOMPARE(chipTexts(view),
                 (QStringList {"✨ Tudo", QStringLiteral("👥 Grupos (%1)").arg(groups),
                               QStringLiteral("👤 Contatos (%1)").arg(personal.members.size())}));
        // A personal workspace lists no voice-room or direct-message sections.
        QVERIFY(!titles(view).contains(QStringLiteral("🔊 HUDDLES")));
        QVERIFY(!titles(view).contains(QStringLiteral("💬 MENSAGENS DIRETAS")));
        QVERIFY(titles(view).contains(QStringLiteral("👥 SEUS GRUPOS")));

        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        // The company adds channel, message and voice-room chips; only the prefixes of chips 1 to
        // 3 are checked because their counts come from the seed.
        QCOMPARE(view->chips().size(), 5);
        QVERIFY(chipTexts(view)[1].startsWith(QStringLiteral("📢 Canais (")));
        QVERIFY(chipTexts(view)[2].startsWith(QStringLiteral("💬 Mensagens (")));
        QVERIFY(chipTexts(view)[3].startsWith(QStringLiteral("🔊 Huddles (")));
        QVERIFY(harness.waitAtRest());
        ScreenChecks::verifyDesign(view);
        QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), "hub_all").size() > 0);
    }

    void aChannelFromAnotherCompanyNamesItsWorkspace()
    {
        MainWindowHarness harness;
        // Carla is used because she belongs to no company, so a company-scoped channel reaches her
        // hub only from outside her workspaces.
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kCarla), kNarrow));
        MobileChatHub *view = hub(harness);
        QVERIFY(view);
        // Carla, who has no company, accepted a channel of "Vesk Demo".
        const QJsonObject vendas {{"id", "chan-vendas"},
                                  {"name", "vendas"},
                                  {"type", "text"},
                                  {"scope", QLatin1String(DemoSeed::kCompanyId)}};
        // The frame goes to every connected client, Carla's included, as if the server had created
        // the channel.
        harness.service.chat().sendToAll(testing::frame(QStringLiteral("create_channel"), vendas));
        int row = -1;
        // The assignment inside QTRY_VERIFY keeps the row index found by the last, successful
        // poll.
        QTRY_VERIFY((row = rowWhere(view, [](const HubRow &r) { return r.channel.id == "chan-vendas"; }))
                    >= 0);
        // origin carries the channel's scope, which lets the row name the company it comes from.
        QCOMPARE(view->model()->rowAt(row)->origin, QLatin1String(DemoSeed::kCompanyId));
        QCOMPARE(view->model()->rowAt(row)->kind, HubRowKind::Channel);
        QVERIFY(harness.waitAtRest());
        ScreenChecks::verifyDesign(view);
        QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), "hub_channel_from_company").size() > 0);
    }

    // Each row gives an x from the left of the viewport, whether the y is taken from the Aceitar
    // button or the other button, and the hit expected there.
    void requestCardsKeepTheCardsMargins_data()
    {
        // Points across the received request's card: what a click there answers.
        QTest::addColumn<int>("fromLeft");
        QTest::addColumn<bool>("onAccept");
        QTest::addColumn<int>("expected");
        QTest::newRow("the window's left edge, in the margin") << 4 << true << int(HubHit::None);
        QTest::newRow("Aceitar, inside the margin") << 40 << true << int(HubHit::Accept);
        // With the 420 px window this is x = 416, inside the right margin where no card is drawn.
        QTest::newRow("the window's right edge, in the margin")
            << kNarrow.width() - 4 << false << int(HubHit::None);
    }

    void requestCardsKeepTheCardsMargins()
    {
        QFETCH(int, fromLeft);
        QFETCH(bool, onAccept);
        QFETCH(int, expected);
        MainWindowHarness harness;
        QVERIFY(startCompany(harness));
        MobileChatHub *view = hub(harness);
        const int request = rowWhere(view, [](const HubRow &r) {
            return r.kind == HubRowKind::Request && r.request.kind == SidebarRowKind::ContactRequest;
        });
        const int channel = rowWhere(view, [](const HubRow &r) { return r.kind == HubRowKind::Channel; });
        QVERIFY(request >= 0 && channel >= 0);
        QVERIFY(harness.waitAtRest());
        const QRect requestRow = view->list()->rowRect(request);
        const QRect channelRow = view->list()->rowRect(channel);
        // The channel row must be fully visible, or its pixels would be missing from the grabbed
        // image.
        QVERIFY(view->list()->viewport()->rect().contains(channelRow));

        // As drawn: the request's card starts where the channels' cards do, not at the window's edge.
        const QImage picture = view->list()->viewport()->grab().toImage();
        // The background colour is sampled at the left edge 8 px above the request row, a spot the
        // test takes to lie in the gap between rows.
        const QColor background = picture.pixelColor(0, requestRow.top() - 8);
        const int requestLeft = firstDrawnColumn(picture, requestRow.center().y(), background);
        QCOMPARE(requestLeft, firstDrawnColumn(picture, channelRow.center().y(), background));
        // The card must start at least 12 px in from the viewport's left edge, the same inset as
        // the channel cards.
        QVERIFY(requestLeft >= 12);

        // And answered where it is drawn.
        const SidebarRowLayout drawn
            = layoutSidebarRow(view->model()->rowAt(request)->request, requestRow.adjusted(16, 0, -16, 0));
        const QPoint point(fromLeft, (onAccept ? drawn.accept : drawn.button).center().y());
        // hitHubRow must agree before any click; the margin rows end here, since a click on
        // nothing sends nothing.
        QCOMPARE(int(hitHubRow(*view->model()->rowAt(request), requestRow, point)), expected);
        if (expected == int(HubHit::None))
            return;
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, point);
        // The click is answered asynchronously, so the test polls until the fake service has
        // received a contact_response.
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.service.chat().receivedOfType("contact_response").isEmpty(); }));
        const QJsonObject response = harness.service.chat().receivedOfType("contact_response").first();
        QCOMPARE(response.value("payload").toObject().value("accepted").toBool(), true);
    }

    void familyButtonOpensTheFamilyHub()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), kNarrow));
        MobileChatHub *view = hub(harness);
        QVERIFY(view);
        // The button is found by object name inside the family slot, independent of the slot's
        // layout.
        auto *button = view->familySlot()->findChild<QToolButton *>(QStringLiteral("familyHubButton"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Vesk Família"));
        QTest::mouseClick(button, Qt::LeftButton);
        // A successful click pushes the family hub on top of the home navigator.
        QVERIFY(qobject_cast<FamilyHubView *>(harness.root().home()->top()));
    }

    void searchKeepsCountsAndFiltersSections()
    {
        MainWindowHarness harness;
        QVERIFY(startCompany(harness));
        MobileChatHub *view = hub(harness);
        const QStringList chips = chipTexts(view);

        QTest::keyClicks(view->searchField(), "  zzz  ");
        // Surrounding blanks are trimmed from the query, so "  zzz  " searches for "zzz".
        QCOMPARE(view->query(), QStringLiteral("zzz"));
        // Chip counts ignore the search, so the labels are identical before and after typing.
        QCOMPARE(chipTexts(view), chips);
        // With no match only the channels and team members sections stay, each with its hint; the
        // message and voice-room sections disappear entirely.
        QCOMPARE(titles(view),
                 (QStringList {"📢 CANAIS DE TEXTO", "Nenhum canal ativo.", "👥 MEMBROS DA EQUIPE",
                               "Nenhum contato adicionado ainda. Toque em \"+\" para adicionar."}));

        // A member is found by e-mail though the name does not match.
        view->searchField()->clear();
        QTest::keyClicks(view->searchField(), "elisa@vesk");
        QVERIFY(rowWhere(view,
                         [](const HubRow &r) {
                             return r.kind == HubRowKind::Member
                                 && r.member.email == QLatin1String("elisa@vesk.local");
                         })
                >= 0);

        // Blanks are an empty query.
        view->searchField()->setText("   ");
        // A query of blanks only becomes empty, and every section, voice rooms included, returns.
        QCOMPARE(view->query(), QString());
        QVERIFY(titles(view).contains(QStringLiteral("🔊 HUDDLES")));

        // The voice-room chip shows its title even without a match.
        QTest::mouseClick(view->chips()[3], Qt::LeftButton);
        QCOMPARE(view->filter(), MobileTabFilter::voiceHuddles);
        view->searchField()->setText("nada");
        // Under the voice-room filter the section's title and hint stay even when the query
        // matches nothing.
        QCOMPARE(titles(view),
                 (QStringList {"🔊 HUDDLES", "Nenhum(a) huddle ativo(a). Toque em \"+\" para criar."}));
    }

    void directMessagesNewShowsContacts()
    {
        MainWindowHarness harness;
        QVERIFY(startCompany(harness));
        MobileChatHub *view = hub(harness);
        QTest::mouseClick(view->chips()[2], Qt::LeftButton);
        // The title row carrying the ShowContacts action is the direct-message section's title
        // with its "Novo" button.
        const int title = rowWhere(view, [](const HubRow &r) { return r.action == HubAction::ShowContacts; });
        QVERIFY(title >= 0);
        // Clicking the title's button part switches the filter to contacts without opening any
        // overlay.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, pointOn(view, title, HubHit::New));
        QCOMPARE(view->filter(), MobileTabFilter::contacts);
        QVERIFY(!tulvane::TulvaneOverlay::of(view).topLayer());
    }

    void longPressOnVoiceRooms()
    {
        MainWindowHarness harness;
        QVERIFY(startCompany(harness));
        MobileChatHub *view = hub(harness);
        // presses.wait() blocks until longPressed fires or QSignalSpy's default timeout passes,
        // which bounds each press.
        QSignalSpy presses(view->list(), &HubListView::longPressed);
        auto &overlay = tulvane::TulvaneOverlay::of(view);

        // Elisa's room in the company: nothing opens.
        const int others
            = rowWhere(view, [](const HubRow &r) { return r.channel.id == DemoSeed::voiceRoomId(); });
        QVERIFY(others >= 0);
        QPoint at = pointOn(view, others, HubHit::Body);
        // The press is held until longPressed fires and only then released, so the release ends a
        // long press rather than a tap.
        QTest::mousePress(view->list()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(presses.wait());
        QTest::mouseRelease(view->list()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!overlay.topLayer());
        // Flushing first makes sure any huddle_join the press might have caused has reached the
        // fake service before the check.
        QVERIFY(harness.flush());
        QVERIFY(harness.service.chat().receivedOfType("huddle_join").isEmpty());

        // Ana's own room: "Excluir sala" deletes it at once.
        const int own
            = rowWhere(view, [](const HubRow &r) { return r.channel.id == DemoSeed::dailyRoomId(); });
        at = pointOn(view, own, HubHit::Body);
        QTest::mousePress(view->list()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(presses.wait());
        QTest::mouseRelease(view->list()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(overlay.topLayer());
        auto *remove = overlay.topLayer()->findChild<QPushButton *>("deleteRoom");
        QVERIFY(remove);
        remove->click();
        // Excluir sala removes the room without a confirmation step, so the test only waits for
        // the channel to leave the workspace's list.
        QVERIFY(harness.waitForState([](const ChatState &s) {
            for (const ChannelEntity &channel : s.currentWorkspaceChannels()) {
                if (channel.id == DemoSeed::dailyRoomId())
                    return false;
            }
            return true;
        }));

        // The join button joins; a plain tap on the card does not.
        const int room
            = rowWhere(view, [](const HubRow &r) { return r.channel.id == DemoSeed::voiceRoomId(); });
        // Only the join button's part of the row sets the active voice room.
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                          pointOn(view, room, HubHit::JoinLeave));
        QVERIFY(harness.waitForState(
            [](const ChatState &s) { return s.activeHuddleChannelId == DemoSeed::voiceRoomId(); }));
    }

    void ownRowOpensTheVaultAndKeysOpenAChannel()
    {
        MainWindowHarness harness;
        QVERIFY(startCompany(harness));
        ZorpMainView *main = mainView(harness);
        MobileChatHub *view = hub(harness);
        const int own = rowWhere(view, [](const HubRow &r) {
            // Ana's own member row is found by her e-mail, as her name may match other rows.
            return r.kind == HubRowKind::Member && r.member.email == QLatin1String(DemoSeed::kAnaEmail);
        });
        QVERIFY(own >= 0);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, pointOn(view, own, HubHit::Body));
        QVERIFY(harness.state().isSelfVaultSelected());
        QVERIFY(main->isConversationOpen());
        QCOMPARE(main->shownContent(), main->channelArea());
        // isVisibleTo(main) checks the back bar against the main view, whatever its top-level
        // window's state.
        QVERIFY(main->channelArea()->vaultBackBar()->isVisibleTo(main));

        // Back brings a new hub; the keyboard opens a channel.
        main->channelArea()->vaultBackButton()->click();
        QCOMPARE(main->shownContent(), main->hubSlot());
        // Going back builds a new hub, so the test waits until the slot holds an instance other
        // than the old pointer and then uses that.
        QVERIFY(QTest::qWaitFor([&] { return hub(harness) && hub(harness) != view; }));
        view = hub(harness);
        // The new hub starts with the all filter, not the one in use before the vault opened.
        QCOMPARE(view->filter(), MobileTabFilter::all);
        view->list()->setFocus();
        const int firstChannel
            = rowWhere(view, [](const HubRow &r) { return r.kind == HubRowKind::Channel; });
        // At most firstChannel + 1 presses are sent, so the loop ends even if the cursor never
        // reaches the row, and the QCOMPARE below then fails.
        for (int i = 0; i <= firstChannel && view->list()->currentIndex().row() != firstChannel; ++i)
            QTest::keyClick(view->list(), Qt::Key_Down);
        QCOMPARE(view->list()->currentIndex().row(), firstChannel);
        const QString channelId = view->model()->rowAt(firstChannel)->channel.id;
        // Return opens the current row's channel, which becomes the selected channel in the state.
        QTest::keyClick(view->list(), Qt::Key_Return);
        QVERIFY(main->isConversationOpen());
        QCOMPARE(harness.state().selectedChannelId, channelId);
    }

    void workspacePicker()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), kNarrow));
        harness.chat().dismissNotification();
        MobileChatHub *view = hub(harness);
        QTest::mouseClick(view->workspaceButton(), Qt::LeftButton);
        auto &overlay = tulvane::TulvaneOverlay::of(view);
        QVERIFY(overlay.topLayer());
        const QList<QPushButton *> rows = overlay.topLayer()->findChildren<QPushButton *>("workspaceRow");
        // The picker shows one row per workspace in the state.
        QCOMPARE(rows.size(), harness.state().workspaces.size());
        QApplication::processEvents();
        QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), "hub_workspace_picker").size() > 0);
        ScreenChecks::verifyDesign(overlay.topLayer());
        for (QPushButton *row : rows) {
            // Rows carry their workspace id as a property, so the company row is chosen by id, not
            // by label.
            if (row->property("workspaceId").toString() == QLatin1String(DemoSeed::kCompanyId))
                row->click();
        }
        QCOMPARE(harness.state().selectedWorkspaceId, QLatin1String(DemoSeed::kCompanyId));
        // The picker closes itself after a choice, possibly after the selection has already
        // changed.
        QVERIFY(QTest::qWaitFor([&] { return !overlay.topLayer(); }));
    }
};

// QTEST_MAIN creates the application and runs each private slot in declaration order, calling a
// _data slot before the test of the same name for each of its rows.
QTEST_MAIN(NarrowHubTest)
#include "tst_narrow_hub.moc"
