// Guards what the client loads at start: no image plug-in. Probing a picture file's format loads every
// one of them with its decoding libraries (about 1.6 MB resident for the ten), and nothing shown at
// start is read from a picture of unknown format: the tray icon is a PNG, the icons are drawn.
#include "core/services/tray_service.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_style.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>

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

} // namespace

class TestStartPlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trayIconLoadsNoImagePlugin();
    void clearButtonLoadsNoImagePlugin();
};

void TestStartPlugins::trayIconLoadsNoImagePlugin()
{
    QCOMPARE(loadedImagePlugins(), QStringList());
    Engine engine(0, {});
    TrayService tray(engine.appMessenger());
    tray.init(QStringLiteral(VESK_TEST_SOURCE_DIR "/../../data/assets/images/tray_icon.png"));
    QVERIFY(tray.trayIcon());
    QVERIFY(!tray.trayIcon()->icon().availableSizes().isEmpty());
    QCOMPARE(loadedImagePlugins(), QStringList());
}

// The search field of the narrow layout's conversation list has one.
void TestStartPlugins::clearButtonLoadsNoImagePlugin()
{
    QCOMPARE(loadedImagePlugins(), QStringList());
    tulvane::TulvaneStyle style;
    QLineEdit search;
    search.setStyle(&style);
    search.setClearButtonEnabled(true);
    const QList<QAction *> actions = search.findChildren<QAction *>();
    QVERIFY(std::any_of(actions.cbegin(), actions.cend(),
                        [](const QAction *action) { return !action->icon().isNull(); }));
    QCOMPARE(loadedImagePlugins(), QStringList());
}

QTEST_MAIN(TestStartPlugins)
#include "tst_start_plugins.moc"
