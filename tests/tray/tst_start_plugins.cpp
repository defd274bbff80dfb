// Guards what the client loads at start: no image plug-in. Probing a picture file's format loads every
// one of them with its decoding libraries (about 1.6 MB resident for the ten), and nothing shown at
// start is read from a picture of unknown format: the tray icon is a PNG, the icons are drawn.
#include "core/services/tray_service.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_style.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

// The image plug-ins mapped into this process.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (path.contains(QLatin1String("/imageformats/")) && !plugins.contains(path))
            plugins.append(path);
    }
    return plugins;
}

// Shows one subject as the client does at start and prints the image plug-ins mapped before and after,
// and whether it was shown: "before:", "shown:" and "after:" lines.
int showSubject(const QString &subject)
{
    std::printf("before: %s\n", qPrintable(loadedImagePlugins().join(QLatin1Char(' '))));
    bool shown = false;
    if (subject == QLatin1String("tray icon")) {
        Engine engine(0, {});
        TrayService tray(engine.appMessenger());
        tray.init(QStringLiteral(VESK_TEST_SOURCE_DIR "/../../data/assets/images/tray_icon.png"));
        shown = tray.trayIcon() && !tray.trayIcon()->icon().availableSizes().isEmpty();
    } else if (subject == QLatin1String("clear button")) {
        // The search field of the narrow layout's conversation list has one.
        tulvane::TulvaneStyle style;
        QLineEdit search;
        search.setStyle(&style);
        search.setClearButtonEnabled(true);
        const QList<QAction *> actions = search.findChildren<QAction *>();
        shown = std::any_of(actions.cbegin(), actions.cend(),
                            [](const QAction *action) { return !action->icon().isNull(); });
    }
    std::printf("shown: %s\nafter: %s\n", shown ? "yes" : "no",
                qPrintable(loadedImagePlugins().join(QLatin1Char(' '))));
    return 0;
}

const char *const kSubjectVariable = "VESK_START_PLUGINS_SUBJECT";

} // namespace

class TestStartPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subjectLoadsNoImagePlugin_data();
    void subjectLoadsNoImagePlugin();
};

void TestStartPlugins::subjectLoadsNoImagePlugin_data()
{
    QTest::addColumn<QString>("subject");
    QTest::newRow("tray icon") << QStringLiteral("tray icon");
    QTest::newRow("clear button") << QStringLiteral("clear button");
}

// Each subject in a process of its own: a plug-in once loaded stays for the life of the process, so one
// subject's fault would otherwise show as the next one's.
void TestStartPlugins::subjectLoadsNoImagePlugin()
{
    QFETCH(QString, subject);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kSubjectVariable), subject);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QHash<QString, QString> report;
    for (const QString &line :
         QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0)
            report.insert(line.left(colon), line.mid(colon + 2));
    }
    QCOMPARE(report.value(QStringLiteral("before"), QStringLiteral("(no report)")), QString());
    QCOMPARE(report.value(QStringLiteral("shown")), QStringLiteral("yes"));
    QCOMPARE(report.value(QStringLiteral("after"), QStringLiteral("(no report)")), QString());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kSubjectVariable))
        return showSubject(qEnvironmentVariable(kSubjectVariable));
    TestStartPlugins test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start_plugins.moc"
