// Guards how the timeline's models follow the chat state: a new message is one insertion (never a
// reset), an edit one changed row, another channel a reset, and the per-tab filter's divider and
// sender-header flags that depend on the filtered neighbour.

#include "features/chat/presentation/cubit/message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_diff.h"
#include "features/chat/presentation/widgets/timeline/message_list_model.h"
#include "support/chat_test_support.h"
#include "timeline_support/timeline_stack.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using vesk::testing::engenharia;
using vesk::testing::geral;
using vesk::testing::TimelineStack;

namespace {

// Builds a minimal message whose content repeats its id, so rows can be told apart by either field
// when checking order or edits; the type defaults to plain text.
MessageEntity textMessage(const QString &id, const QString &sender, const QDateTime &at,
                          MessageType type = MessageType::text)
{
    MessageEntity m;
    m.id = id;
    m.senderName = sender;
    m.content = id;
    m.timestamp = at;
    m.type = type;
    return m;
}

// Signals a model sent, in one place.
struct ModelSpy
{
    // Each recorder counts only signals sent after the spy is built, so a spy must exist before
    // the step it measures.
    explicit ModelSpy(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , changed(model, &QAbstractItemModel::dataChanged)
        , resets(model, &QAbstractItemModel::modelReset)
    { }
    // Empties all three recorders together, so the next assertions count only the signals of the
    // step that follows.
    void clear()
    {
        inserted.clear();
        changed.clear();
        resets.clear();
    }
    QSignalSpy inserted;
    QSignalSpy changed;
    QSignalSpy resets;
};

} // namespace

class TestTimelineModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two hundred messages with one shared timestamp give a long common prefix; firstDifference is
    // expected to return the length of that prefix, so identical lists and a list against its
    // one-longer copy give 200 in either argument order.
    void firstDifferenceSkipsSharedBlocks()
    {
        QList<MessageEntity> messages;
        const QDateTime at = QDateTime::currentDateTime();
        for (int i = 0; i < 200; ++i)
            messages.append(textMessage(QString::number(i), QStringLiteral("Bia"), at));
        const MessageList list(messages);
        // The copy is extended by one message, so the two lists share all 200 leading entries and
        // differ only in length.
        MessageList longer = list;
        longer.append(textMessage(QStringLiteral("new"), QStringLiteral("Bia"), at));
        QCOMPARE(MessageListDiff::firstDifference(list, list), 200);
        QCOMPARE(MessageListDiff::firstDifference(list, longer), 200);
        QCOMPARE(MessageListDiff::firstDifference(longer, list), 200);
        MessageList edited = longer;
        MessageEntity changed = edited.at(70);
        changed.content = QStringLiteral("editado");
        edited.replace(70, changed);
        // Changing only the content of entry 70 must be found as a difference, so the prefix ends
        // at 70, and differingPositions with a limit of 10 reports that single position.
        QCOMPARE(MessageListDiff::firstDifference(longer, edited), 70);
        QCOMPARE(MessageListDiff::differingPositions(longer, edited, 10), QList<qsizetype> {70});
        // An empty list shares no entries with any other, so the common prefix is 0.
        QCOMPARE(MessageListDiff::firstDifference(MessageList(), list), 0);
    }

    void newMessageInsertsEditChangesChannelResets()
    {
        TimelineStack stack;
        QVERIFY(stack.signInAndOpen());
        // The model is built from the cubit after sign-in, and both spies are attached before the
        // first message, so its rowsInserted is counted.
        MessageListModel model(stack.cubit);
        // An empty predicate keeps every row, as the flag test below shows with all six messages
        // present.
        MessageFilterModel all(model, {});
        ModelSpy source(&model);
        ModelSpy filtered(&all);

        stack.incoming(QStringLiteral("m1"), QStringLiteral("oi"));
        // Incoming messages arrive asynchronously, so qWaitFor spins the event loop for up to 5000
        // ms until the row appears.
        QVERIFY(QTest::qWaitFor([&] { return model.rowCount() == 1; }, 5000));
        QCOMPARE(source.inserted.size(), 1);
        QCOMPARE(source.resets.size(), 0);
        QCOMPARE(filtered.inserted.size(), 1);
        QCOMPARE(filtered.resets.size(), 0);

        // postOwn returns the new message's id; the row count is checked with no wait, so the own
        // message must already be in the model when it returns.
        const QString own = stack.postOwn(QStringLiteral("tudo bem?"));
        QVERIFY(!own.isEmpty());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(source.resets.size(), 0);
        source.clear();
        filtered.clear();

        // The revision is read before the edit so the test can require that one edit raises it by
        // exactly one.
        const quint32 before = model.revision(own);
        stack.cubit.editMessage(own, QStringLiteral("tudo ótimo?"));
        QVERIFY(
            QTest::qWaitFor([&] { return model.message(1).content == QStringLiteral("tudo ótimo?"); }, 5000));
        QCOMPARE(source.changed.size(), 1);
        // The first dataChanged argument is the top-left index; row 1 is the own message, the
        // second row after the incoming one.
        QCOMPARE(source.changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(source.inserted.size(), 0);
        QCOMPARE(source.resets.size(), 0);
        QCOMPARE(model.revision(own), before + 1);
        QCOMPARE(filtered.resets.size(), 0);

        source.clear();
        // A channel switch must show up as one reset with no insertions, and the other channel
        // starts with no rows.
        stack.cubit.selectChannel(engenharia);
        QVERIFY(QTest::qWaitFor([&] { return model.channelId() == engenharia; }, 5000));
        QCOMPARE(source.resets.size(), 1);
        QCOMPARE(source.inserted.size(), 0);
        QCOMPARE(model.rowCount(), 0);
    }

    void filteredFlagsFollowTheFilteredNeighbour()
    {
        TimelineStack stack;
        QVERIFY(stack.signInAndOpen());
        // Two different calendar days, so the third message opens a new day and needs a divider.
        const QDateTime day1 = QDateTime::currentDateTime().addDays(-2);
        const QDateTime day2 = QDateTime::currentDateTime().addDays(-1);
        // Bia, Bia (image), Bia on the next day, Caio, Caio (file), Bia.
        QList<std::tuple<QString, QString, QDateTime, QString>> rows {
            {QStringLiteral("a"), QStringLiteral("Bia"), day1, QStringLiteral("text")},
            {QStringLiteral("b"), QStringLiteral("Bia"), day1, QStringLiteral("image")},
            {QStringLiteral("c"), QStringLiteral("Bia"), day2, QStringLiteral("text")},
            {QStringLiteral("d"), QStringLiteral("Caio"), day2, QStringLiteral("file")},
            {QStringLiteral("e"), QStringLiteral("Caio"), day2, QStringLiteral("text")},
            {QStringLiteral("f"), QStringLiteral("Bia"), day2, QStringLiteral("text")},
        };
        QJsonArray history;
        for (const auto &[id, sender, at, kind] : rows) {
            QJsonObject payload {{QStringLiteral("id"), id},
                                 {QStringLiteral("sender_name"), sender},
                                 {QStringLiteral("content"), id},
                                 {QStringLiteral("kind"), kind}};
            // Only non-text kinds carry an attachment URL built from the id.
            if (kind != QLatin1String("text"))
                payload.insert(QStringLiteral("attachment_url"),
                               QString(QStringLiteral("http://x/uploads/") + id));
            // The sender id is the lower-cased name with a fixed suffix, so each sender keeps one
            // stable id; the timestamp goes out as milliseconds since the epoch.
            history.append(QJsonObject {
                {QStringLiteral("sender_id"), QString(sender.toLower() + QStringLiteral("@vesk.test"))},
                {QStringLiteral("timestamp"), at.toMSecsSinceEpoch()},
                {QStringLiteral("payload"), payload}});
        }
        // The whole history arrives as one channel_history frame for the general channel, and the
        // test only goes on once waitCount(6) succeeds.
        stack.server().sendToAll(vesk::testing::frame(QStringLiteral("channel_history"), history, geral));
        QVERIFY(stack.waitCount(6));

        // The models are built after the history is in place, so they start populated instead of
        // receiving insertions.
        MessageListModel model(stack.cubit);
        MessageFilterModel all(model, {});
        MessageFilterModel texts(model, [](const MessageEntity &m) { return m.type == MessageType::text; });
        // Encodes each filtered row as its id, then D if it shows a day divider, then H if it
        // shows a sender header.
        auto flags = [](const MessageFilterModel &filter) {
            QStringList out;
            for (int row = 0; row < filter.rowCount(); ++row)
                out << filter.message(row).id
                        + (filter.showsDayDivider(row) ? QStringLiteral("D") : QString())
                        + (filter.showsSenderHeader(row) ? QStringLiteral("H") : QString());
            return out;
        };
        // In the full list, "b" has the same sender and day as "a" and shows nothing; "c" starts
        // day two and gets both flags; "d" changes sender; "e" repeats it; "f" changes back.
        QCOMPARE(flags(all), (QStringList {"aDH", "b", "cDH", "dH", "e", "fH"}));
        // Without the image and the file: "e" follows "c" (Bia) directly and shows Caio's name.
        QCOMPARE(flags(texts), (QStringList {"aDH", "cDH", "eH", "fH"}));
        // rowOf gives -1 for a row the filter dropped and the filtered position for a kept one,
        // here 2 for "e".
        QCOMPARE(texts.rowOf(QStringLiteral("b")), -1);
        QCOMPARE(texts.rowOf(QStringLiteral("e")), 2);

        // A new text at the end goes through the append path of the filter: no reset.
        ModelSpy spy(&texts);
        stack.incoming(QStringLiteral("g"), QStringLiteral("g"));
        QVERIFY(QTest::qWaitFor([&] { return texts.rowCount() == 5; }, 5000));
        QCOMPARE(spy.inserted.size(), 1);
        QCOMPARE(spy.resets.size(), 0);
        // The new message is expected to be the last text row with both a day divider and a sender
        // header.
        QCOMPARE(flags(texts).constLast(), QStringLiteral("gDH"));
    }
};

// QTEST_MAIN supplies main() and an application object, so the event loop that qWaitFor spins is
// available.
QTEST_MAIN(TestTimelineModel)
#include "tst_timeline_model.moc"
