// Guards the call-control window's screens: the bar's texts, badges and actions, the card and tile
// sizes, the choice of preview, the screen preview's layers and bubbles, the group tiles and the
// statistics overlay's rows, rates and log upload.

#include "app_entry.h"
#include "core/diagnostic_log_sink.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "fakes/demo_seed.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_frame_server.h"
#include "fakes/http_fake_server.h"
#include "features/call/presentation/widgets/elapsed_time_text.h"
#include "features/call/presentation/widgets/floating_annotation_toolbar.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "features/chat/presentation/windows/call_control_bar.h"
#include "features/chat/presentation/windows/call_control_bar_content.h"
#include "features/chat/presentation/windows/call_control_layout.h"
#include "features/chat/presentation/windows/call_control_preview_area.h"
#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/call_control_window_model.h"
#include "features/chat/presentation/windows/call_debug_stats_overlay.h"
#include "features/chat/presentation/windows/call_person_card.h"
#include "features/chat/presentation/windows/call_stats_text.h"
#include "features/chat/presentation/windows/camera_overlay_bubble.h"
#include "features/chat/presentation/windows/corner_mask.h"
#include "features/chat/presentation/windows/frame_stream_view.h"
#include "features/chat/presentation/windows/group_huddle_preview_area.h"
#include "features/chat/presentation/windows/presenter_broadcasting_card.h"
#include "features/chat/presentation/windows/screen_preview.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "support/window_stretch.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_isolated_name.h"
#include "windows_media_camera/camera_preview_view.h"
#include "windows_media_camera/local_camera_preview.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <cmath>

using namespace vesk;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;
using vesk::testsupport::StretchTicks;
using vesk::testsupport::WindowStretch;

namespace {

// A slide as the peer would share it, encoded as the engine serves frames.
QByteArray sharedSlide(QSize size = {1280, 720})
{
    // Draws a light page with a dark band over the top seventh, a title in that band, and four
    // bars. For 1280 × 720, the band is 102 px high and the font 51 px. Each bar is 160 px wide,
    // bars start 240 px apart from x 213, and all stand on y 648. Heights run from 720 × 45 / 160
    // = 202 up to 405. The 16:9 default is what remoteScreenPreview's letterbox check relies on.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF1, 0xF5, 0xF9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 7), QColor(0x1E, 0x3A, 0x8A));
    QFont font = painter.font();
    font.setPixelSize(size.height() / 14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(size.width() / 20, 0, size.width(), size.height() / 7), Qt::AlignVCenter,
                     QStringLiteral("Roadmap do 3º trimestre"));
    const QList<int> bars {45, 70, 55, 90};
    for (int i = 0; i < bars.size(); ++i) {
        const int w = size.width() / 8;
        const int h = size.height() * bars[i] / 160;
        painter.fillRect(QRect(size.width() / 6 + i * (w + w / 2), size.height() * 9 / 10 - h, w, h),
                         QColor::fromHsv(200 + i * 30, 160, 210));
    }
    painter.end();
    return fakes::encodedPicture(image, "JPG", 85);
}

// A main window for the call-control window, with its own engine and id.
struct MainWindow
{
    // Gives the engine the id and registers the multi-window plugin on it, so the call-control
    // window can be opened from this engine.
    explicit MainWindow(qint64 id)
        : engine(id, QString())
    {
        MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
    }
    Engine engine;
};

// One call-control window driven by a manager, as the main window drives it, recording its actions.
struct Rig
{
    // The manager below is given the same id. main, actions and strokes are declared before
    // manager because recording() runs while the manager is built, and its lambdas write into
    // actions and strokes.
    MainWindow main {2000};
    QStringList actions;
    QList<QVariantMap> strokes;
    CallControlWindowManager manager {2000, recording()};
    QTemporaryDir dir;

    // Every button action appends its name to actions, strokes are collected, and the remaining
    // actions do nothing. Listing share targets succeeds with an empty map. Tests read actions to
    // learn which control was pressed.
    CallControlWindowManager::Actions recording()
    {
        CallControlWindowManager::Actions a;
        // The name is a string literal, so the pointer held in the closure stays valid for the
        // whole program.
        auto named
            = [this](const char *name) { return [this, name] { actions.append(QLatin1String(name)); }; };
        a.toggleMic = named("toggleMic");
        a.toggleScreenShare = named("toggleScreenShare");
        a.toggleCameraVideo = named("toggleCameraVideo");
        a.hangup = named("hangup");
        a.expandScreenView = named("expandScreenView");
        a.toggleHuddleRecording = named("toggleHuddleRecording");
        a.drawStroke = [this](const QVariantMap &stroke) { strokes.append(stroke); };
        a.setPresenterCameraLayout = [](bool) {};
        a.listShareTargets = []() -> QCoro::Task<Outcome<QVariantMap>> {
            co_return Outcome<QVariantMap>::success(QVariantMap());
        };
        a.startScreenShareWithTarget = [](const QString &, const QVariantMap &) {};
        return a;
    }

    // Deletes the call-control window before the manager and the main window's engine are
    // destroyed, since the destructor body runs before any member goes.
    ~Rig()
    {
        if (QWidget *top = window())
            delete top;
    }

    // Opens the window with `snapshot` at 1024 × 576 and waits until it shows it.
    bool open(QVariantMap snapshot)
    {
        // Fails early without a window id or model. The push that follows adds a _seq marker, so
        // the test knows when the model holds this snapshot.
        manager.show(snapshot);
        if (!manager.windowId() || !model())
            return false;
        if (!push(std::move(snapshot)))
            return false;
        // After the window announced its kind, which sizes it by default.
        window()->resize(1024, 576);
        // Waits until the content has been laid out to fill the resized window.
        return QTest::qWaitFor([this] { return content().size() == window()->size(); }, 5000);
    }

    // Tags the snapshot with a random number and waits up to five seconds until the window's model
    // reports the same tag. This way each step checks widgets only after its own snapshot has
    // arrived.
    bool push(QVariantMap snapshot)
    {
        const QString seq = QString::number(QRandomGenerator::global()->generate());
        snapshot.insert(QStringLiteral("_seq"), seq);
        manager.pushState(snapshot);
        return QTest::qWaitFor([&] { return model()->snapshot().value(QStringLiteral("_seq")) == seq; },
                               5000);
    }

    // Looks the window's engine up by the manager's window id, asking for -1 when there is none.
    // window, app and model return null when the step before is null. content, bar and preview
    // dereference without checks and are only for use after open succeeded.
    Engine *engine() const { return MultiWindowPlugin::instance().engine(manager.windowId().value_or(-1)); }
    QWidget *window() const { return engine() ? engine()->topLevelWindow() : nullptr; }
    CallControlWindowApp *app() const
    {
        return engine() ? engine()->findChild<CallControlWindowApp *>() : nullptr;
    }
    CallControlWindowModel *model() const { return app() ? &app()->model() : nullptr; }
    CallControlBarContent &content() const { return app()->content(); }
    CallControlBar &bar() const { return *content().bar(); }
    CallControlPreviewArea &preview() const { return *content().preview(); }

    // Writes a generated portrait for the hue into the temporary directory and returns the path,
    // even when the file could not be opened.
    QString portrait(const QString &name, int hue)
    {
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(fakes::DemoSeed::portrait(hue));
        return path;
    }

    // A one-to-one call that started 65 s ago, so the bar counts from 01:05. Both people have
    // portraits, the camera is off, and groupParticipants is null, which previewChoice shows leads
    // to the cards rather than the group view.
    QVariantMap call(const QString &peer = QStringLiteral("Bruno Costa"))
    {
        return {{QStringLiteral("title"), peer},
                {QStringLiteral("peerName"), peer},
                {QStringLiteral("startedAt"),
                 QDateTime::currentDateTimeUtc().addSecs(-65).toString(Qt::ISODateWithMs)},
                {QStringLiteral("avatarFilePath"), portrait(QStringLiteral("bruno"), 25)},
                {QStringLiteral("myAvatarFilePath"), portrait(QStringLiteral("ana"), 200)},
                {QStringLiteral("myUserId"), QStringLiteral("ana@vesk.local")},
                {QStringLiteral("myUserName"), QStringLiteral("Ana Ribeiro")},
                {QStringLiteral("myEmail"), QStringLiteral("ana@vesk.local")},
                {QStringLiteral("isCameraOn"), false},
                {QStringLiteral("groupParticipants"), QVariant()}};
    }
};

// Each stream reports 1280 × 720 at 30 fps, with 900 frames captured and 3 dropped; only the
// encoded bytes differ. The expected rows read the bytes between consecutive pushes as a rate:
// 1,000,000 to 1,250,000 is 250,000 × 8 / 1000 = 2000 kbps, and audio 8000 to 16000 is 64 kbps.
// encodeErrors and writeErrors feed the audio row's error count.
QVariantMap stats(qint64 screenBytes, qint64 cameraBytes, qint64 audioBytes, qint64 encodeErrors = 0,
                  qint64 writeErrors = 0)
{
    auto stream = [](qint64 bytes) {
        return QVariantMap {{QStringLiteral("fps"), 30},           {QStringLiteral("width"), 1280},
                            {QStringLiteral("height"), 720},       {QStringLiteral("captured_frames"), 900},
                            {QStringLiteral("dropped_frames"), 3}, {QStringLiteral("encoded_bytes"), bytes}};
    };
    return {{QStringLiteral("screen"), stream(screenBytes)},
            {QStringLiteral("camera"), stream(cameraBytes)},
            {QStringLiteral("audio"),
             QVariantMap {{QStringLiteral("sample_rate"), 48000},
                          {QStringLiteral("pushed_frames"), 100},
                          {QStringLiteral("encode_errors"), encodeErrors},
                          {QStringLiteral("write_errors"), writeErrors},
                          {QStringLiteral("encoded_bytes"), audioBytes}}}};
}

// A group participant with no camera port and cameraActive true; tests add a port or clear the
// flag per tile.
QVariantMap participant(const QString &id, const QString &name, const QString &picture, bool speaking)
{
    return {{QStringLiteral("userId"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("avatarFilePath"), picture},
            {QStringLiteral("isSpeaking"), speaking},
            {QStringLiteral("cameraPort"), QVariant()},
            {QStringLiteral("cameraActive"), true}};
}

} // namespace

class TestCallControlUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Pure layout.
    void cardSide_data();
    void cardSide();
    void tileSide_data();
    void tileSide();
    void previewChoice_data();
    void previewChoice();
    void presenterTarget_data();
    void presenterTarget();

    // The bar.
    void barTexts_data();
    void barTexts();
    void callTime_data();
    void callTime();
    void barControlsActAndTakeTheKeyboard();
    void smallWindowElidesTheTitleFirst();

    // The previews.
    void oneToOneCards();
    void personPictureIsReadBesideTheWindow_data();
    void personPictureIsReadBesideTheWindow();
    void remoteScreenPreview();
    void presenterCard();
    void groupView();

    // Statistics.
    void statsRows_data();
    void statsRows();
    void statsUpload();
    void statsOverlayInTheWindow();
};

// Runs once before any window opens. The camera plugin gets a synthetic backend, so no device is
// needed; each new engine runs the app entry; and each new window is handed to the sub-window
// sizing.
void TestCallControlUi::initTestCase()
{
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    MultiWindowPlugin::instance().setAppEntry(
        [](Engine *engine, int, const char *const *) { return runAppEntry(*engine); }, {});
    MultiWindowPlugin::instance().setWindowCreatedCallback(
        [](Engine &engine) { host::SubWindowSizing::instance().onSubWindowCreated(engine); });
}

// When centred, the rows fit a 24 px caption taken from the height: 200 − 24 = 176, and 150 − 24 =
// 126. When compact, the side is 0.55 of the height, held between 72 and 160: 100 × 0.55 = 55
// rises to 72, and 400 × 0.55 = 220 falls to 160. A 60 px width limits both kinds to 40, and zero
// width leaves 0.
void TestCallControlUi::cardSide_data()
{
    QTest::addColumn<QSizeF>("inner");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("side");
    QTest::newRow("600 x 200 centred: height less the caption") << QSizeF(600, 200) << false << 176.0;
    QTest::newRow("600 x 200 compact: 0.55 of the height") << QSizeF(600, 200) << true << 110.0;
    QTest::newRow("compact, low: at least 72") << QSizeF(600, 100) << true << 72.0;
    QTest::newRow("compact, tall: at most 160") << QSizeF(600, 400) << true << 160.0;
    QTest::newRow("narrow, centred") << QSizeF(60, 200) << false << 40.0;
    QTest::newRow("narrow, compact") << QSizeF(60, 200) << true << 40.0;
    QTest::newRow("wide and low: the height rules") << QSizeF(1000, 150) << false << 126.0;
    QTest::newRow("nothing left") << QSizeF(0, 10) << false << 0.0;
}

void TestCallControlUi::cardSide()
{
    QFETCH(QSizeF, inner);
    QFETCH(bool, compact);
    QFETCH(double, side);
    QCOMPARE(CallControlLayout::cardSide(inner, compact), side);
}

// There is 1 column for one tile, 2 for two to four, and 3 for five. The sides fit the width less
// 12 px per gap between columns, shared among the columns, held between 64 and 110. So (150 − 12)
// / 2 = 69, (200 − 12) / 2 = 94, (600 − 24) / 3 = 192 is cut to 110, and (100 − 12) / 2 = 44 is
// raised to 64.
void TestCallControlUi::tileSide_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("side");
    QTest::newRow("five tiles, 600 wide: 192 clamped to 110") << 600.0 << 5 << 3 << 110.0;
    QTest::newRow("one tile") << 600.0 << 1 << 1 << 110.0;
    QTest::newRow("two tiles, narrow") << 150.0 << 2 << 2 << 69.0;
    QTest::newRow("three tiles in two columns") << 200.0 << 3 << 2 << 94.0;
    QTest::newRow("four tiles, very narrow: at least 64") << 100.0 << 4 << 2 << 64.0;
}

void TestCallControlUi::tileSide()
{
    QFETCH(double, width);
    QFETCH(int, tiles);
    QFETCH(int, columns);
    QFETCH(double, side);
    QCOMPARE(CallControlLayout::groupColumns(tiles), columns);
    // Checked after the column count, since the side is shared among the columns.
    QCOMPARE(CallControlLayout::groupTileSide(width, tiles), side);
}

// Any list in groupParticipants, even an empty one, picks the group view whatever else is set.
// Without a list, a remote screen wins over an own share, an own share alone gives the presenter
// card, and neither gives the centred cards. Previews are compared as int, so the column needs no
// meta-type of its own.
void TestCallControlUi::previewChoice_data()
{
    using Preview = CallControlLayout::Preview;
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<bool>("remoteScreen");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<int>("preview");
    const QVariant none;
    const QVariant empty = QVariantList();
    const QVariant listed
        = QVariantList {participant(QStringLiteral("b"), QStringLiteral("Bruno"), {}, false)};
    QTest::newRow("no group") << none << false << false << int(Preview::cardsCentred);
    QTest::newRow("no group, remote screen") << none << true << false << int(Preview::cardsWithScreen);
    QTest::newRow("no group, sharing") << none << false << true << int(Preview::cardsWithPresenterCard);
    QTest::newRow("no group, both: the screen wins") << none << true << true << int(Preview::cardsWithScreen);
    QTest::newRow("empty group") << empty << false << false << int(Preview::group);
    QTest::newRow("empty group, remote screen") << empty << true << true << int(Preview::group);
    QTest::newRow("listed group") << listed << false << true << int(Preview::group);
}

void TestCallControlUi::previewChoice()
{
    QFETCH(QVariant, group);
    QFETCH(bool, remoteScreen);
    QFETCH(bool, sharing);
    QFETCH(int, preview);
    const QVariantMap snapshot {{QStringLiteral("groupParticipants"), group},
                                {QStringLiteral("isScreenSharing"), sharing}};
    QCOMPARE(int(CallControlLayout::choosePreview(snapshot, remoteScreen)), preview);
}

// A window title wins over a display title and is prefixed by its owner and an em dash when there
// is an owner. A null window title falls back to the display title. An empty window title with no
// display gives "Monitor Principal" and counts as a display.
void TestCallControlUi::presenterTarget_data()
{
    QTest::addColumn<QVariantMap>("snapshot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("window");
    const QVariant none;
    QTest::newRow("window with owner")
        << QVariantMap {{QStringLiteral("selectedWindowTitle"), QStringLiteral("Roadmap.pdf")},
                        {QStringLiteral("selectedWindowOwner"), QStringLiteral("Leitor")},
                        {QStringLiteral("selectedDisplayTitle"), QStringLiteral("Monitor principal")}}
        << QStringLiteral("Leitor — Roadmap.pdf") << true;
    QTest::newRow("window without owner")
        << QVariantMap {{QStringLiteral("selectedWindowTitle"), QStringLiteral("Roadmap.pdf")},
                        {QStringLiteral("selectedWindowOwner"), QString()}}
        << QStringLiteral("Roadmap.pdf") << true;
    QTest::newRow("display") << QVariantMap {{QStringLiteral("selectedWindowTitle"), none},
                                             {QStringLiteral("selectedDisplayTitle"),
                                              QStringLiteral("Monitor 2")}}
                             << QStringLiteral("Monitor 2") << false;
    QTest::newRow("empty window title, no display")
        << QVariantMap {{QStringLiteral("selectedWindowTitle"), QString()},
                        {QStringLiteral("selectedDisplayTitle"), none}}
        << QStringLiteral("Monitor Principal") << false;
}

void TestCallControlUi::presenterTarget()
{
    QFETCH(QVariantMap, snapshot);
    QFETCH(QString, text);
    QFETCH(bool, window);
    QCOMPARE(CallControlLayout::presenterTarget(snapshot), text);
    QCOMPARE(CallControlLayout::presenterTargetIsWindow(snapshot), window);
    // The card must show the same text and kind as the layout functions return.
    PresenterBroadcastingCard card;
    card.refresh(snapshot, false);
    QCOMPARE(card.targetLabel()->fullText(), text);
    QCOMPARE(card.targetIsWindow(), window);
}

// Tooltips are listed in the bar's order: record, mic, share, camera, statistics, hangup. A
// recording with no recorder name shows the generic badge, and one with a name shows that name.
// Mute, share and camera each swap only their own tooltip.
void TestCallControlUi::barTexts_data()
{
    QTest::addColumn<QVariantMap>("snapshot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QStringList>("tips");
    const QStringList idle {QStringLiteral("Gravar Huddle (Ata por IA)"),
                            QStringLiteral("Mutar"),
                            QStringLiteral("Compartilhar Tela (escolher tela ou janela)"),
                            QStringLiteral("Ligar câmera"),
                            QStringLiteral("Stats for Nerds"),
                            QStringLiteral("Encerrar")};
    QTest::newRow("no title: Chamada") << QVariantMap() << QStringLiteral("Chamada") << QString() << idle;
    QTest::newRow("recording without a name")
        << QVariantMap {{QStringLiteral("title"), QStringLiteral("Huddle: geral")},
                        {QStringLiteral("isHuddleRecording"), true},
                        {QStringLiteral("huddleRecordedBy"), QVariant()}}
        << QStringLiteral("Huddle: geral") << QStringLiteral("🔴 Gravando")
        << QStringList {QStringLiteral("Parar gravação e gerar Ata por IA"),
                        idle[1],
                        idle[2],
                        idle[3],
                        idle[4],
                        idle[5]};
    QTest::newRow("recording by someone, muted, sharing, camera on")
        << QVariantMap {{QStringLiteral("title"), QStringLiteral("Bruno Costa")},
                        {QStringLiteral("isHuddleRecording"), true},
                        {QStringLiteral("huddleRecordedBy"), QStringLiteral("Bruno Costa")},
                        {QStringLiteral("isMicMuted"), true},
                        {QStringLiteral("isScreenSharing"), true},
                        {QStringLiteral("isCameraOn"), true}}
        << QStringLiteral("Bruno Costa") << QStringLiteral("🔴 Bruno Costa")
        << QStringList {QStringLiteral("Parar gravação e gerar Ata por IA"),
                        QStringLiteral("Desmutar"),
                        QStringLiteral("Parar Tela"),
                        QStringLiteral("Desligar câmera"),
                        idle[4],
                        idle[5]};
}

void TestCallControlUi::barTexts()
{
    QFETCH(QVariantMap, snapshot);
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QFETCH(QStringList, tips);
    Rig rig;
    QVERIFY(rig.open(snapshot));
    CallControlBar &bar = rig.bar();
    // Titles are compared wrapped by isolatedName, as the label holds them; oneToOneCards shows
    // that wrapping as U+2068 and U+2069 around the name.
    QCOMPARE(bar.titleLabel()->fullText(), tulvane::isolatedName(title));
    // An empty expected badge means the badge must be hidden, not merely blank.
    QCOMPARE(bar.recordingBadge()->isVisibleTo(&bar), !badge.isEmpty());
    QCOMPARE(bar.recordingBadge()->text(), badge);
    QStringList shown;
    for (QToolButton *button : {bar.recordButton(), bar.micButton(), bar.shareButton(), bar.cameraButton(),
                                bar.statsButton(), bar.hangupButton()}) {
        shown << button->toolTip();
        // Each button's accessible name must equal its tooltip, which is what the keyboard walk in
        // barControlsActAndTakeTheKeyboard reads.
        QCOMPARE(button->accessibleName(), button->toolTip());
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(shown, tips);
    // The own card always reads "Você"; the peer's falls back to "Chamada".
    QCOMPARE(rig.preview().ownCard()->caption()->fullText(), QStringLiteral("Você"));
    // Only the row with an empty snapshot lacks both peerName and title.
    if (!snapshot.contains(QStringLiteral("peerName")) && !snapshot.contains(QStringLiteral("title")))
        QCOMPARE(rig.preview().peerCard()->caption()->fullText(),
                 tulvane::isolatedName(QStringLiteral("Chamada")));
}

// Minutes do not roll over into hours, so an hour reads 60:00 and 75 minutes read 75:00. A start
// in the future is held at 00:00.
void TestCallControlUi::callTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("65 s") << qint64(65) << QStringLiteral("01:05");
    QTest::newRow("an hour is 60 minutes") << qint64(3600) << QStringLiteral("60:00");
    QTest::newRow("75 minutes") << qint64(75 * 60) << QStringLiteral("75:00");
    QTest::newRow("a start in the future") << qint64(-30) << QStringLiteral("00:00");
}

void TestCallControlUi::callTime()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // One instant serves both the formatted text and the snapshot, so both describe the same
    // elapsed time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QCOMPARE(ElapsedTimeText::format(now.addSecs(-seconds), now), text);
    // The bar counts from the snapshot's start, and shows no time without one.
    Rig rig;
    QVariantMap snapshot = rig.call();
    // Sent in ISO form with milliseconds, so the bar's parsed start compares equal to the exact
    // QDateTime.
    snapshot.insert(QStringLiteral("startedAt"), now.addSecs(-seconds).toString(Qt::ISODateWithMs));
    QVERIFY(rig.open(snapshot));
    QVERIFY(rig.bar().elapsedText()->isVisibleTo(&rig.bar()));
    QCOMPARE(rig.bar().elapsedText()->start(), now.addSecs(-seconds));
    snapshot.insert(QStringLiteral("startedAt"), QVariant());
    QVERIFY(rig.push(snapshot));
    QVERIFY(!rig.bar().elapsedText()->isVisibleTo(&rig.bar()));
}

void TestCallControlUi::barControlsActAndTakeTheKeyboard()
{
    Rig rig;
    QVERIFY(rig.open(rig.call()));
    rig.window()->show();
    rig.window()->activateWindow();
    // The window must be active before clicks and key presses reach the bar's buttons.
    QVERIFY(QTest::qWaitForWindowActive(rig.window()));
    CallControlBar &bar = rig.bar();
    QTest::mouseClick(bar.micButton(), Qt::LeftButton);
    QTest::mouseClick(bar.cameraButton(), Qt::LeftButton);
    QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
    // The actions must arrive in the order of the clicks; QTRY retries until they have.
    QTRY_COMPARE(rig.actions,
                 (QStringList {QStringLiteral("toggleMic"), QStringLiteral("toggleCameraVideo"),
                               QStringLiteral("toggleHuddleRecording")}));

    // Tab walks the controls left to right; Space and Enter press them.
    bar.recordButton()->setFocus();
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        // The first entry is the record button where focus was put, so only the five names Tab
        // reaches from it are compared.
        order << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(
        order.mid(1),
        (QStringList {QStringLiteral("Mutar"), QStringLiteral("Compartilhar Tela (escolher tela ou janela)"),
                      QStringLiteral("Ligar câmera"), QStringLiteral("Stats for Nerds"),
                      QStringLiteral("Encerrar")}));
    bar.statsButton()->setFocus();
    // Space shows the overlay and Return hides it again, and the overlay exists only while shown.
    QTest::keyClick(bar.statsButton(), Qt::Key_Space);
    QTRY_VERIFY(rig.model()->showStats());
    QVERIFY(rig.content().statsOverlay());
    QTest::keyClick(bar.statsButton(), Qt::Key_Return);
    QTRY_VERIFY(!rig.model()->showStats());
    QVERIFY(!rig.content().statsOverlay());
    bar.hangupButton()->setFocus();
    // Enter, as a key distinct from Return, must trigger hangup as well.
    QTest::keyClick(bar.hangupButton(), Qt::Key_Enter);
    QTRY_COMPARE(rig.actions.last(), QStringLiteral("hangup"));
}

void TestCallControlUi::smallWindowElidesTheTitleFirst()
{
    Rig rig;
    QVariantMap snapshot = rig.call(QStringLiteral("Maria Eduarda Albuquerque de Vasconcelos Figueiredo"));
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    // At 380 × 300 the long title must give way by eliding, while all six buttons stay visible at
    // 38 × 38 inside the bar.
    rig.window()->resize(380, 300);
    QTRY_VERIFY(rig.bar().titleLabel()->isElided());
    CallControlBar &bar = rig.bar();
    for (QToolButton *button : {bar.recordButton(), bar.micButton(), bar.shareButton(), bar.cameraButton(),
                                bar.statsButton(), bar.hangupButton()}) {
        QVERIFY(button->isVisible());
        QCOMPARE(button->size(), QSize(38, 38));
        QVERIFY(bar.rect().contains(button->geometry()));
    }
}

void TestCallControlUi::oneToOneCards()
{
    Rig rig;
    QVERIFY(rig.open(rig.call()));
    rig.window()->show();
    CallControlPreviewArea &preview = rig.preview();
    QVERIFY(!preview.isCompact());
    QVERIFY(!preview.screenPreview()->isVisible() && !preview.presenterCard()->isVisible());
    // The area less 24 px each way is what the own card's side is computed from in the centred
    // layout.
    const QSizeF inner = QSizeF(preview.size()) - QSizeF(24, 24);
    QTRY_COMPARE(preview.ownCard()->side(), CallControlLayout::cardSide(inner, false));
    QCOMPARE(preview.peerCard()->caption()->fullText(), QStringLiteral("\u2068Bruno Costa\u2069"));
    // Centred: as much room on the left of the own card as on the right of the peer's.
    const int left = preview.ownCard()->x();
    // geometry().right() is the last pixel column inside the card, so one more is taken off to get
    // the free width on the right.
    const int right = preview.width() - preview.peerCard()->geometry().right() - 1;
    // One pixel of difference is allowed for rounding.
    QVERIFY(std::abs(left - right) <= 1);
    QVERIFY(!preview.ownCard()->isLive() && !preview.ownCard()->layoutButton()->isVisible());

    // The camera on while not compact: in the card, without the layout button.
    fakes::FakeFrameServer push;
    // The own camera's frames are pushed to this server's port once the snapshot names it.
    QVERIFY(push.listen());
    QVariantMap camera = rig.call();
    camera.insert(QStringLiteral("isCameraOn"), true);
    camera.insert(QStringLiteral("cameraPushPort"), qint64(push.port()));
    QVERIFY(rig.push(camera));
    QVERIFY(preview.ownCard()->cameraPreview());
    QTRY_VERIFY(preview.ownCard()->cameraPreview()->pushedFrames() > 0);
    // Lets queued events run, so the card has switched to live before it is checked.
    QTest::qWait(0);
    QVERIFY(preview.ownCard()->isLive());
    // A live own card is outlined in cyan at alpha 153 of 255.
    QCOMPARE(preview.ownCard()->mask()->borderColour(), QColor(0x00, 0xE5, 0xFF, 153));
    QVERIFY(!preview.ownCard()->layoutButton()->isVisible());
    ScreenChecks::verifyDesign(&rig.content());
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("call_control_one_to_one")).isEmpty());
}

void TestCallControlUi::personPictureIsReadBesideTheWindow_data()
{
    QTest::addColumn<bool>("replacedWhileRead");
    QTest::newRow("a 6 000 × 6 000 picture") << false;
    // The second row points the card at a small portrait while the large file is still being read.
    QTest::newRow("replaced by a small one while it is read") << true;
}

// A person's picture file can be as large as anything the chat server keeps: it is read beside the
// window, which keeps answering, and the card shows the last picture it was given, never one it was
// given before that finished later.
void TestCallControlUi::personPictureIsReadBesideTheWindow()
{
    QFETCH(bool, replacedWhileRead);
    Rig rig;
    QVariantMap snapshot = rig.call();
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    CallPersonCard *peer = rig.preview().peerCard();
    // The first small portrait must be in place before the large one is pushed.
    QTRY_VERIFY(!peer->picture().isNull());
    const QImage small = peer->picture();

    const QString large = rig.dir.filePath(QStringLiteral("grande.png"));
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fakes::largePng());
    file.close();
    // Read no larger than the largest card needs.
    const QSize expected = replacedWhileRead ? small.size() : QSize(1024, 1024);
    WindowStretch stretch;
    // Each tick ends the stretch only once the card holds the expected size and the global thread
    // pool is idle, so the stretch covers the whole read.
    const StretchTicks ticks(stretch, [&] {
        if (peer->picture().size() == expected && QThreadPool::globalInstance()->activeThreadCount() == 0)
            stretch.end();
    });
    snapshot.insert(QStringLiteral("avatarFilePath"), large);
    QVERIFY(rig.push(snapshot));
    // The old picture is dropped as soon as the new path arrives, before any read ends.
    QVERIFY(peer->picture().isNull());
    if (replacedWhileRead) {
        snapshot.insert(QStringLiteral("avatarFilePath"), rig.portrait(QStringLiteral("bruno-nova"), 25));
        QVERIFY(rig.push(snapshot));
    }
    QTRY_VERIFY_WITH_TIMEOUT(stretch.over, 60000);
    // At least five ticks, plus a window that kept answering, show the read ran beside the
    // window's own events; figures() explains a failure.
    QVERIFY2(stretch.ticks >= 5 && stretch.windowAnswered(), qPrintable(stretch.figures()));
    // Every read has handed its picture back by now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(peer->picture().size(), expected);
    if (replacedWhileRead) {
        // Equality with the earlier portrait proves the large read, finishing later, was thrown
        // away.
        QCOMPARE(peer->picture(), small);
        return;
    }
    // The large picture's gradients, not a blank.
    QSet<QRgb> colours;
    // Samples the diagonal every 8 px, 128 points in all, and wants more than 64 distinct colours,
    // which a blank or flat fill would not give.
    for (int i = 0; i < 1024; i += 8)
        colours.insert(peer->picture().pixel(i, i));
    QVERIFY2(colours.size() > 64, qPrintable(QString::number(colours.size())));
}

void TestCallControlUi::remoteScreenPreview()
{
    fakes::FakeFrameServer push;
    QVERIFY(push.listen());
    // One server above receives the own camera's frames; these two serve the remote screen and the
    // remote camera.
    fakes::FakeFrameServer screen;
    fakes::FakeFrameServer camera;
    QVERIFY(screen.listen() && camera.listen());
    Rig rig;
    QVariantMap snapshot = rig.call();
    snapshot.insert(QStringLiteral("remoteScreenPort"), qint64(screen.port()));
    snapshot.insert(QStringLiteral("remoteCameraPort"), qint64(camera.port()));
    snapshot.insert(QStringLiteral("isCameraOn"), true);
    snapshot.insert(QStringLiteral("cameraPushPort"), qint64(push.port()));
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    // One client on each server shows the window connected to both remote streams.
    QTRY_COMPARE(screen.clientCount(), 1);
    QTRY_COMPARE(camera.clientCount(), 1);
    CallControlPreviewArea &preview = rig.preview();
    ScreenPreview &shared = *preview.screenPreview();
    QVERIFY(preview.isCompact() && shared.isVisible());
    // Compact mode puts the own card at the margin rather than centring it.
    QCOMPARE(preview.ownCard()->x(), CallControlPreviewArea::kMargin);

    // Before the first frame: spinner only; no canvas, toolbar or corner buttons.
    QVERIFY(!shared.frames()->hasFrame());
    QVERIFY(!shared.canvas()->isVisible() && !shared.toolbar()->isVisible()
            && !shared.expandButton()->isVisible());

    // The presenter's layout puts the cameras on the screen as bubbles, already before the frame.
    QVERIFY(!shared.ownBubble()->isVisible());
    // After the layout toggle, the own camera leaves its card for the bubble, with the own bubble
    // on the left.
    rig.model()->toggleCameraLayout();
    QVERIFY(shared.ownBubble()->isVisible() && shared.peerBubble()->isVisible());
    QVERIFY(!preview.ownCard()->cameraPreview());
    QVERIFY(shared.ownBubble()->x() < shared.peerBubble()->x());

    // The screen is 1280 × 720 and the camera 640 × 480.
    screen.broadcastFrame(sharedSlide());
    camera.broadcastFrame(sharedSlide(QSize(640, 480)));
    QTRY_VERIFY(shared.frames()->hasFrame());
    QVERIFY(shared.canvas()->isVisible() && shared.toolbar()->isVisible()
            && shared.expandButton()->isVisible());
    QVERIFY(shared.locationButton()->isVisible());
    QCOMPARE(shared.locationButton()->toolTip(), QStringLiteral("Fixar câmeras na barra lateral"));
    QCOMPARE(shared.expandButton()->toolTip(), QStringLiteral("Ver em tela maior"));
    // Letterboxed: the 16:9 frame keeps its shape.
    const QRectF target = shared.frames()->imageTarget();
    // The drawn area keeps the 16:9 ratio of the frame to within 0.01.
    QVERIFY(std::abs(target.width() / target.height() - 16.0 / 9.0) < 0.01);

    // A tap on either bubble trades their corners.
    QTest::mouseClick(shared.peerBubble(), Qt::LeftButton);
    QTRY_VERIFY(shared.ownBubble()->x() > shared.peerBubble()->x());
    QTRY_VERIFY(qobject_cast<FrameStreamView *>(shared.peerBubble()->content())->hasFrame());
    QTRY_VERIFY(qobject_cast<LocalCameraPreview *>(shared.ownBubble()->content())->pushedFrames() > 0);
    ScreenChecks::verifyDesign(&rig.content());
    QVERIFY(!ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("call_control_remote_screen"))
                 .isEmpty());

    QTest::mouseClick(shared.expandButton(), Qt::LeftButton);
    // The expand button only reports the action to the main window.
    QTRY_COMPARE(rig.actions, QStringList {QStringLiteral("expandScreenView")});

    // Without any camera the corner row holds the expand button alone.
    snapshot.insert(QStringLiteral("isCameraOn"), false);
    snapshot.insert(QStringLiteral("remoteCameraPort"), QVariant());
    QVERIFY(rig.push(snapshot));
    QVERIFY(!shared.locationButton()->isVisible() && shared.expandButton()->isVisible());
    QVERIFY(!shared.ownBubble()->isVisible() && !shared.peerBubble()->isVisible());
}

void TestCallControlUi::presenterCard()
{
    fakes::FakeFrameServer push;
    QVERIFY(push.listen());
    Rig rig;
    QVariantMap snapshot = rig.call();
    snapshot.insert(QStringLiteral("isScreenSharing"), true);
    snapshot.insert(QStringLiteral("isCameraOn"), true);
    snapshot.insert(QStringLiteral("cameraPushPort"), qint64(push.port()));
    snapshot.insert(QStringLiteral("selectedDisplayTitle"), QStringLiteral("Monitor principal"));
    // An own share with the camera on gives the presenter card in a compact area, with the chosen
    // display's title as the target.
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    CallControlPreviewArea &preview = rig.preview();
    PresenterBroadcastingCard &card = *preview.presenterCard();
    QVERIFY(card.isVisible() && preview.isCompact());
    QCOMPARE(card.targetLabel()->fullText(), QStringLiteral("Monitor principal"));
    QCOMPARE(card.layoutChip()->text(), QStringLiteral("Câmera na lateral"));
    // Compact with the camera on: the own card offers the layout.
    QVERIFY(preview.ownCard()->layoutButton()->isVisible());
    QCOMPARE(preview.ownCard()->layoutButton()->toolTip(), QStringLiteral("Flutuar sobre a apresentação"));
    // The chip and the own card's layout button follow the same layout, so clicking the chip
    // changes both texts.
    QTest::mouseClick(card.layoutChip(), Qt::LeftButton);
    QTRY_COMPARE(card.layoutChip()->text(), QStringLiteral("Câmera sobre a tela"));
    QCOMPARE(preview.ownCard()->layoutButton()->toolTip(), QStringLiteral("Fixar na barra lateral"));
    QTRY_VERIFY(preview.ownCard()->cameraPreview()->pushedFrames() > 0);
    // The own card shows the camera's first frame before the picture is taken.
    auto *ownCamera = preview.ownCard()->cameraPreview()->findChild<CameraPreviewView *>();
    QVERIFY(ownCamera);
    QTRY_VERIFY(ownCamera->isVisible() && ownCamera->hasPicture());
    // It fills the card's square (a preview made before the card had its side stayed 1 x 1).
    const int side = int(std::lround(preview.ownCard()->side()));
    QVERIFY(side > 100);
    QCOMPARE(preview.ownCard()->cameraPreview()->size(), QSize(side, side));
    ScreenChecks::verifyDesign(&rig.content());
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("call_control_presenting")).isEmpty());

    // "Trocar tela" while sharing only stops the share; the card goes with the next snapshot.
    QTest::mouseClick(card.swapButton(), Qt::LeftButton);
    QTRY_COMPARE(rig.actions, QStringList {QStringLiteral("toggleScreenShare")});
    snapshot.insert(QStringLiteral("isScreenSharing"), false);
    QVERIFY(rig.push(snapshot));
    QVERIFY(!card.isVisible());
    // With the share off, the area leaves compact mode and the centred cards return.
    QVERIFY(!preview.isCompact());
}

void TestCallControlUi::groupView()
{
    Rig rig;
    QVariantMap snapshot = rig.call();
    snapshot.insert(QStringLiteral("title"), QStringLiteral("Huddle: engenharia"));
    snapshot.insert(QStringLiteral("peerName"), QStringLiteral("4 participantes"));
    fakes::FakeFrameServer diegoCamera;
    QVERIFY(diegoCamera.listen());
    QVariantMap diego = participant(QStringLiteral("diego@vesk.local"), QStringLiteral("Diego Martins"),
                                    rig.portrait(QStringLiteral("diego"), 120), false);
    diego.insert(QStringLiteral("cameraPort"), qint64(diegoCamera.port()));
    QVariantMap fabio
        = participant(QStringLiteral("fabio@vesk.local"), QStringLiteral("Fábio Lima"), QString(), false);
    // A port without an active camera: the picture, in a circle.
    fabio.insert(QStringLiteral("cameraPort"), qint64(45999));
    fabio.insert(QStringLiteral("cameraActive"), false);
    snapshot.insert(
        QStringLiteral("groupParticipants"),
        QVariantList {participant(QStringLiteral("bruno@vesk.local"), QStringLiteral("Bruno Costa"),
                                  rig.portrait(QStringLiteral("bruno"), 25), true),
                      participant(QStringLiteral("elisa@vesk.local"), QStringLiteral("Elisa Rocha"),
                                  rig.portrait(QStringLiteral("elisa"), 280), false),
                      diego, fabio});
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    GroupHuddlePreviewArea *group = rig.content().groupView();
    // The group view replaces the one-to-one preview, and the bar hides its share button there.
    QVERIFY(group && group->isVisible() && !rig.preview().isVisible());
    QVERIFY(!rig.bar().shareButton()->isVisible());
    const QList<CallPersonCard *> tiles = group->tiles();
    // Four participants plus the own tile, which comes first and carries the own name.
    QCOMPARE(tiles.size(), 5);
    QCOMPARE(tiles[0]->caption()->fullText(), QStringLiteral("Ana Ribeiro"));
    QCOMPARE(tiles[1]->caption()->fullText(), QStringLiteral("Bruno Costa"));
    // 110 is the upper bound of groupTileSide, reached at this width with three columns.
    QCOMPARE(group->tileSide(), 110.0);
    // Bruno speaks: the thick green border; the own tile never has it.
    QTRY_COMPARE(tiles[1]->mask()->borderWidth(), 3.0);
    // The own tile keeps the thin 1 px border.
    QCOMPARE(tiles[0]->mask()->borderWidth(), 1.0);
    QVERIFY(tiles[1]->isRound());
    // The fourth tile has a port and an active camera, so it shows the stream in a square. The
    // fifth has a port but cameraActive false, so it shows the picture in a circle.
    QVERIFY(tiles[3]->streamView()->isVisible() && !tiles[3]->isRound());
    QVERIFY(!tiles[4]->streamView()->isVisible() && tiles[4]->isRound());
    QTRY_COMPARE(diegoCamera.clientCount(), 1);
    diegoCamera.broadcastFrame(sharedSlide(QSize(640, 480)));
    QTRY_VERIFY(tiles[3]->streamView()->hasFrame());
    ScreenChecks::verifyDesign(&rig.content());
    QVERIFY(!ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("call_control_group_of_five"))
                 .isEmpty());

    // An empty group is still the group view.
    snapshot.insert(QStringLiteral("groupParticipants"), QVariantList());
    QVERIFY(rig.push(snapshot));
    // An empty list still leaves the own tile.
    QCOMPARE(group->tiles().size(), 1);
    QVERIFY(group->isVisible());
}

// Each row pushes its maps in order. No map reads inactive for all three streams. A first map has
// no earlier bytes to compare, so its rate shows "…". Unchanged counters give 0 kbps. Counters
// that fell, as after a reset, show "…" again for that stream only. Errors appear as encode/write
// after the packet count and turn the audio row red. A missing field prints as null.
void TestCallControlUi::statsRows_data()
{
    QTest::addColumn<QVariantList>("pushes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("red");
    const QVariant none;
    QTest::newRow("no statistics") << QVariantList {none}
                                   << QStringList {QStringLiteral("Tela: inativo"),
                                                   QStringLiteral("Câmera: inativo"),
                                                   QStringLiteral("Áudio: inativo")}
                                   << false;
    QTest::newRow("first map: no rate yet")
        << QVariantList {stats(1000000, 10000, 8000)}
        << QStringList {QStringLiteral("Tela: 1280x720 @30fps · … · 900 quadros (3 perdidos)"),
                        QStringLiteral("Câmera: 1280x720 @30fps · … · 900 quadros (3 perdidos)"),
                        QStringLiteral("Áudio: 48000Hz · … · 100 pacotes")}
        << false;
    QTest::newRow("1,000,000 to 1,250,000: 2000 kbps")
        << QVariantList {stats(1000000, 10000, 8000), stats(1250000, 10000, 16000)}
        << QStringList {QStringLiteral("Tela: 1280x720 @30fps · 2000 kbps · 900 quadros (3 perdidos)"),
                        QStringLiteral("Câmera: 1280x720 @30fps · 0 kbps · 900 quadros (3 perdidos)"),
                        QStringLiteral("Áudio: 48000Hz · 64 kbps · 100 pacotes")}
        << false;
    QTest::newRow("same counters in a new push: 0")
        << QVariantList {stats(1000000, 10000, 8000), stats(1250000, 10000, 16000),
                         stats(1250000, 10000, 16000)}
        << QStringList {QStringLiteral("Tela: 1280x720 @30fps · 0 kbps · 900 quadros (3 perdidos)"),
                        QStringLiteral("Câmera: 1280x720 @30fps · 0 kbps · 900 quadros (3 perdidos)"),
                        QStringLiteral("Áudio: 48000Hz · 0 kbps · 100 pacotes")}
        << false;
    QTest::newRow("counter reset: …")
        << QVariantList {stats(1250000, 10000, 16000), stats(1000, 10000, 16000)}
        << QStringList {QStringLiteral("Tela: 1280x720 @30fps · … · 900 quadros (3 perdidos)"),
                        QStringLiteral("Câmera: 1280x720 @30fps · 0 kbps · 900 quadros (3 perdidos)"),
                        QStringLiteral("Áudio: 48000Hz · 0 kbps · 100 pacotes")}
        << false;
    QTest::newRow("audio errors 0/3 in red")
        << QVariantList {stats(1000, 1000, 1000, 0, 3)}
        << QStringList {QStringLiteral("Tela: 1280x720 @30fps · … · 900 quadros (3 perdidos)"),
                        QStringLiteral("Câmera: 1280x720 @30fps · … · 900 quadros (3 perdidos)"),
                        QStringLiteral("Áudio: 48000Hz · … · 100 pacotes · erros: 0/3")}
        << true;
    QVariantMap partial {{QStringLiteral("camera"), QVariantMap {{QStringLiteral("fps"), 15}}}};
    QTest::newRow("missing values read null")
        << QVariantList {partial}
        << QStringList {QStringLiteral("Tela: inativo"),
                        QStringLiteral("Câmera: nullxnull @15fps · … · null quadros (null perdidos)"),
                        QStringLiteral("Áudio: inativo")}
        << false;
}

void TestCallControlUi::statsRows()
{
    QFETCH(QVariantList, pushes);
    QFETCH(QStringList, rows);
    QFETCH(bool, red);
    CallDebugStatsOverlay overlay(nullptr);
    quint64 revision = 0;
    for (const QVariant &push : pushes)
        overlay.setInputs(++revision, push, QString());
    QCOMPARE(
        (QStringList {overlay.screenRow()->text(), overlay.cameraRow()->text(), overlay.audioRow()->text()}),
        rows);
    // Red is recognised by the error colour in the audio row's style sheet.
    QCOMPARE(overlay.audioRow()->styleSheet().contains(QStringLiteral("rgba(248, 113, 113")), red);
    // The same snapshot shown again moves nothing.
    overlay.setInputs(revision, pushes.last(), QString());
    QCOMPARE(overlay.screenRow()->text(), rows.first());
}

void TestCallControlUi::statsUpload()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(logs));
    DiagnosticLogSink sink(logs);
    QVERIFY(sink.ensureOpen(true));
    // One line is written so the upload has content.
    sink.writeLine(QStringLiteral(">>> [CallDebugStatsOverlay] test line"));
    fakes::HttpFakeServer chat;
    QVERIFY(chat.listenOnLoopback());
    const QString upload = QStringLiteral("/api/upload");
    // The fake server answers the upload path with an empty JSON object, which counts as success.
    chat.setReply(upload, fakes::HttpFakeServer::Reply::json("{}"));
    HttpClient http(QList<QUrl> {chat.baseUrl()});
    const SecureSessionStorage session(dir.filePath(QStringLiteral("session.json")),
                                       std::make_shared<InMemoryDataProtector>());
    auto service = std::make_shared<DiagnosticLogService>(http, session, chat.baseUrl(), sink);

    CallDebugStatsOverlay overlay(service);
    overlay.setInputs(1, QVariant(), QString());
    // With no user the button is disabled.
    QVERIFY(!overlay.sendButton()->isEnabled());
    QCOMPARE(overlay.sendLabel()->text(), QStringLiteral("Enviar log pra VPS"));

    // A double press uploads once.
    overlay.setInputs(1, QVariant(), QStringLiteral("ana@vesk.local"));
    QVERIFY(overlay.sendButton()->isEnabled());
    overlay.sendButton()->click();
    // The label changes as soon as the click lands. The second click, made while sending, is
    // ignored, so the server sees one request.
    QCOMPARE(overlay.sendLabel()->text(), QStringLiteral("Enviando…"));
    overlay.sendButton()->click();
    QTRY_COMPARE(overlay.sendLabel()->text(), QStringLiteral("Enviado ✓"));
    QCOMPARE(chat.requestsTo(upload).size(), 1);

    // A refusing server: the button says why.
    chat.setReply(upload, fakes::HttpFakeServer::Reply::json("{}", 500));
    overlay.sendButton()->click();
    // A 500 answer puts its status in the label, and sending ends so the button can be pressed
    // again.
    QTRY_COMPARE(overlay.sendLabel()->text(), QStringLiteral("Falhou: Falha ao enviar o log (500)"));
    QVERIFY(!overlay.isSending());
    // The failure text must fit in at most two lines of the label's font, plus 2 px.
    QVERIFY(overlay.sendLabel()->height() <= 2 * overlay.sendLabel()->fontMetrics().lineSpacing() + 2);
}

void TestCallControlUi::statsOverlayInTheWindow()
{
    Rig rig;
    QVariantMap snapshot = rig.call();
    snapshot.insert(QStringLiteral("frameStats"), stats(1000000, 400000, 8000));
    QVERIFY(rig.open(snapshot));
    rig.window()->show();
    rig.model()->toggleStats();
    CallDebugStatsOverlay *overlay = rig.content().statsOverlay();
    QVERIFY(overlay && overlay->isVisible());
    // The first snapshot gives no rate yet.
    QVERIFY(overlay->screenRow()->text().contains(QStringLiteral(" … ")));
    snapshot.insert(QStringLiteral("frameStats"), stats(1250000, 500000, 16000, 0, 3));
    QVERIFY(rig.push(snapshot));
    // The 250,000 bytes between the two snapshots read as 2000 kbps.
    QCOMPARE(overlay->screenRow()->text(),
             QStringLiteral("Tela: 1280x720 @30fps · 2000 kbps · 900 quadros (3 perdidos)"));
    // A stroke is no new snapshot: the rates stay.
    rig.model()->finishStroke(LaserStroke::fromJson({}, 0));
    QCOMPARE(overlay->screenRow()->text(),
             QStringLiteral("Tela: 1280x720 @30fps · 2000 kbps · 900 quadros (3 perdidos)"));
    // 8 px from the preview's left, right and bottom edges.
    const QRect area = rig.preview().geometry();
    QCOMPARE(overlay->geometry().left(), area.left() + 8);
    QCOMPARE(overlay->geometry().right(), area.right() - 8);
    QCOMPARE(overlay->geometry().bottom(), area.bottom() - 8);
    ScreenChecks::verifyDesign(&rig.content());
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("call_control_statistics")).isEmpty());

    // Switched off and on: afresh, so the rates wait for the next snapshot.
    rig.model()->toggleStats();
    // Switching off destroys the overlay rather than hiding it.
    QVERIFY(!rig.content().statsOverlay());
    rig.model()->toggleStats();
    QVERIFY(rig.content().statsOverlay()->screenRow()->text().contains(QStringLiteral(" … ")));
}

QTEST_MAIN(TestCallControlUi)
#include "tst_call_control_ui.moc"
