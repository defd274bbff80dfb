// Guards the running call timer: a wrong text, a negative time, digits that jitter, a timer left
// running while hidden.

#include "features/call/presentation/widgets/elapsed_time_text.h"

#include <QTest>

using namespace vesk;

class CallUiTest : public QObject
{
    Q_OBJECT

private slots:
    void elapsedTimeFormats_data();
    void elapsedTimeFormats();
    void elapsedTimeTicksOnlyWhileShown();
};

void CallUiTest::elapsedTimeFormats_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("just started") << qint64(0) << QStringLiteral("00:00");
    QTest::newRow("65 s") << qint64(65) << QStringLiteral("01:05");
    QTest::newRow("one hour is not split off") << qint64(3600) << QStringLiteral("60:00");
    QTest::newRow("75 min") << qint64(75 * 60) << QStringLiteral("75:00");
    QTest::newRow("over 100 min") << qint64(6001) << QStringLiteral("100:01");
    QTest::newRow("start in the future") << qint64(-90) << QStringLiteral("00:00");
}

void CallUiTest::elapsedTimeFormats()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(ElapsedTimeText::format(now.addSecs(-secondsAgo), now), expected);
}

void CallUiTest::elapsedTimeTicksOnlyWhileShown()
{
    QWidget host;
    auto *timer = new ElapsedTimeText(QDateTime::currentDateTime().addSecs(-65), &host);
    QVERIFY(!timer->isTicking());
    QVERIFY(timer->text() == QLatin1String("01:05") || timer->text() == QLatin1String("01:06"));
    const QSize narrowDigits = timer->sizeHint();
    host.show();
    QVERIFY(timer->isTicking());
    // Digits of one width: another time of the same length takes the same room.
    timer->setStart(QDateTime::currentDateTime().addSecs(-(11 * 60 + 11)));
    QCOMPARE(timer->sizeHint(), narrowDigits);
    // The tick redraws from the clock with no other prompt.
    const QString before = timer->text();
    QTRY_VERIFY(timer->text() != before);
    timer->hide();
    QVERIFY(!timer->isTicking());
    timer->show();
    QVERIFY(timer->isTicking());
}

QTEST_MAIN(CallUiTest)
#include "tst_call_ui.moc"
