// Guards entering and leaving voice rooms through the signed-in main view, alone and with a colleague
// in the room: through the huddle bar's hang-up, through the room's sidebar row and from one room
// straight into another. The active room's row carries the wave indicator while it is active, also
// across a change of the rows (a contact request arriving), and the row gives it up at the leave.
#include "fakes/demo_seed.h"
#include "features/call/presentation/widgets/huddle_active_bar.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/main_window_harness.h"
#include "tulvane/audio_wave_indicator.h"

#include <QJsonObject>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace vesk;
using fakes::DemoSeed;

namespace {

enum class Leave { Bar, Row, NextRoom };

// The main window signed in as Ana in the company workspace, with Bruno signed in elsewhere when
// asked for.
class RoomsRig
{
public:
    bool start(bool withBruno)
    {
        if (!harness.start())
            return false;
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        if (!harness.waitForMembers(5))
            return false;
        if (!withBruno)
            return true;
        bruno = std::make_unique<testing::DemoClient>(harness.service.chat().baseUrl(),
                                                      harness.service.account().baseUrl());
        if (!bruno->signIn(QStringLiteral("bruno@vesk.local")))
            return false;
        bruno->cubit.selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        return true;
    }

    ZorpMainView *view() const { return qobject_cast<ZorpMainView *>(harness.rootScreen()); }
    SidebarListView *list() const { return view()->sidebar()->list(); }

    // The sidebar row of the voice room `roomId`.
    QModelIndex roomRow(const QString &roomId) const
    {
        SidebarModel *model = view()->sidebar()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const SidebarRow *row = model->rowAt(i);
            if (row->kind == SidebarRowKind::Room && row->channel.id == roomId)
                return model->index(i);
        }
        return {};
    }

    // The wave indicator the row holds, if any.
    tulvane::AudioWaveIndicator *waveAt(const QModelIndex &index) const
    {
        QWidget *holder = list()->indexWidget(index);
        return holder ? holder->findChild<tulvane::AudioWaveIndicator *>(QStringLiteral("activeRoomWave"))
                      : nullptr;
    }

    void clickRow(const QString &roomId) const
    {
        const QModelIndex index = roomRow(roomId);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
    }

    // Lets deferred deletions run and the list lay out its rows and their widgets again, as a repaint
    // after a change would.
    void settle() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        list()->doItemsLayout();
        QCoreApplication::processEvents();
    }

    // Waits until Ana's client counts `count` people in her room.
    bool waitForParticipants(qsizetype count) const
    {
        return harness.waitForState(
            [count](const ChatState &s) { return s.activeHuddleParticipantIds.size() == count; });
    }

    // Waits until the server has nobody left in the room.
    bool waitForEmptyRoom(const QString &roomId)
    {
        return QTest::qWaitFor([&] { return harness.service.chat().huddleParticipants(roomId).isEmpty(); });
    }

    // A new person asks Ana to become a contact: the request rows grow, so the list is rebuilt.
    bool contactRequestArrives()
    {
        ++_requests;
        const QString email = QStringLiteral("visita%1@vesk.local").arg(_requests);
        harness.service.chat().sendToAll(testing::frame(
            QStringLiteral("contact_request"),
            QJsonObject {{QStringLiteral("sender_email"), email},
                         {QStringLiteral("sender_name"), QStringLiteral("Visita %1").arg(_requests)},
                         {QStringLiteral("sender_avatar"), QStringLiteral("🙂")},
                         {QStringLiteral("target_identifier"), QLatin1String(DemoSeed::kAnaEmail)}},
            {}, email));
        return harness.waitForState([&](const ChatState &s) {
            return std::any_of(s.pendingContactRequests.cbegin(), s.pendingContactRequests.cend(),
                               [&](const QJsonObject &request) {
                                   return request.value(QLatin1String("sender_email")).toString() == email;
                               });
        });
    }

    MainWindowHarness harness;
    std::unique_ptr<testing::DemoClient> bruno;

private:
    int _requests = 0;
};

// The wave shows on exactly the row of `roomId`, and on no other row.
bool waveOnlyAt(const RoomsRig &rig, const QString &roomId)
{
    const QModelIndex active = rig.roomRow(roomId);
    tulvane::AudioWaveIndicator *wave = rig.waveAt(active);
    if (!wave || !wave->isVisible()) {
        qWarning("no wave shown on the row of %s", qPrintable(roomId));
        return false;
    }
    // At the row's right end, inside the row.
    const QRect rowRect = rig.list()->visualRect(active);
    const QRect waveRect(wave->mapTo(rig.list()->viewport(), QPoint()), wave->size());
    if (!rowRect.contains(waveRect) || waveRect.center().x() < rowRect.center().x()) {
        qWarning("the wave is not at the right end of its row");
        return false;
    }
    const QList<tulvane::AudioWaveIndicator *> shown
        = rig.list()->viewport()->findChildren<tulvane::AudioWaveIndicator *>();
    if (shown.size() != 1) {
        qWarning("%lld wave indicators in the list", qlonglong(shown.size()));
        return false;
    }
    return true;
}

} // namespace

class HuddleRoomsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterAndLeaveThreeTimes_data()
    {
        QTest::addColumn<bool>("withBruno");
        QTest::addColumn<int>("leaveWay");
        QTest::newRow("alone, hang-up in the bar") << false << int(Leave::Bar);
        QTest::newRow("alone, the room's row") << false << int(Leave::Row);
        QTest::newRow("alone, straight into the other room") << false << int(Leave::NextRoom);
        QTest::newRow("with Bruno, hang-up in the bar") << true << int(Leave::Bar);
        QTest::newRow("with Bruno, the room's row") << true << int(Leave::Row);
        QTest::newRow("with Bruno, straight into the other room") << true << int(Leave::NextRoom);
    }

    void enterAndLeaveThreeTimes()
    {
        QFETCH(bool, withBruno);
        QFETCH(int, leaveWay);
        const auto leave = Leave(leaveWay);
        RoomsRig rig;
        QVERIFY(rig.start(withBruno));
        const QStringList rooms {DemoSeed::dailyRoomId(), DemoSeed::voiceRoomId()};
        auto *bar = rig.view()->findChild<HuddleActiveBar *>();
        QVERIFY(bar);

        for (int round = 0; round < 3; ++round) {
            const QString room = rooms.at(round % 2);
            const QString next = rooms.at((round + 1) % 2);
            // Into the room from its row (in a move from room to room, the first round only).
            if (leave != Leave::NextRoom || round == 0) {
                rig.clickRow(room);
                QCOMPARE(rig.harness.state().activeHuddleChannelId, std::optional<QString>(room));
            }
            rig.settle();
            QVERIFY(waveOnlyAt(rig, room));
            QVERIFY(bar->isVisible());
            if (withBruno) {
                rig.bruno->cubit.toggleHuddle(room);
                QVERIFY(rig.waitForParticipants(2));
                rig.settle();
                QVERIFY(waveOnlyAt(rig, room));
            }
            // The first round leaves the rows as they are; in the later ones a contact request
            // rebuilds them while the room is active.
            if (round > 0) {
                QVERIFY(rig.contactRequestArrives());
                rig.settle();
                QVERIFY(waveOnlyAt(rig, room));
            }

            const QPersistentModelIndex left = rig.roomRow(room);
            switch (leave) {
            case Leave::Bar:
                QTest::mouseClick(bar->leaveButton(), Qt::LeftButton);
                break;
            case Leave::Row:
                rig.clickRow(room);
                break;
            case Leave::NextRoom:
                rig.clickRow(next);
                break;
            }
            // At once, before the event loop runs again: the row no longer holds the indicator.
            QVERIFY(left.isValid());
            QVERIFY(!rig.list()->indexWidget(left));
            rig.settle();
            if (leave == Leave::NextRoom) {
                QCOMPARE(rig.harness.state().activeHuddleChannelId, std::optional<QString>(next));
                QVERIFY(waveOnlyAt(rig, next));
            } else {
                QVERIFY(!rig.harness.state().activeHuddleChannelId);
                QTRY_VERIFY(rig.list()->viewport()->findChildren<tulvane::AudioWaveIndicator *>().isEmpty());
                QVERIFY(!bar->isVisible());
            }
            if (withBruno) {
                rig.bruno->cubit.leaveHuddle();
                QVERIFY(rig.waitForEmptyRoom(room));
                rig.settle();
            }
        }
        if (leave == Leave::NextRoom) {
            QTest::mouseClick(bar->leaveButton(), Qt::LeftButton);
            QVERIFY(!rig.harness.state().activeHuddleChannelId);
            rig.settle();
            QTRY_VERIFY(rig.list()->viewport()->findChildren<tulvane::AudioWaveIndicator *>().isEmpty());
        }
    }
};

QTEST_MAIN(HuddleRoomsTest)
#include "tst_huddle_rooms.moc"
