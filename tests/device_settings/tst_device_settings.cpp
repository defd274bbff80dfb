// Guards the devices dialog: the microphone shown chosen at opening is written only on a tap, a tap
// reaches the call holder, the live level follows the real signal of the chosen microphone and stops
// with the dialog, microphones coming and going while it is open, and the tests without any audio.
#include "app_scope.h"
#include "core/platform/desktop_camera_service.h"
#include "core/platform/platform_camera_service.h"
#include "core/preferences_store.h"
#include "fakes/log_capture.h"
#include "fakes/private_pulse_audio.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/camera/camera_capture_modal.h"
#include "features/chat/presentation/widgets/settings/audio_output_tab.h"
#include "features/chat/presentation/widgets/settings/audio_settings_dialog.h"
#include "features/chat/presentation/widgets/settings/camera_settings_tab.h"
#include "features/chat/presentation/widgets/settings/choice_card.h"
#include "features/chat/presentation/widgets/settings/device_settings_rules.h"
#include "features/chat/presentation/widgets/settings/device_tests_tab.h"
#include "features/chat/presentation/widgets/settings/level_bar.h"
#include "features/chat/presentation/widgets/settings/mic_level_meter.h"
#include "features/chat/presentation/widgets/settings/microphone_list.h"
#include "features/chat/presentation/widgets/settings/microphone_tab.h"
#include "features/chat/presentation/widgets/settings/settings_tab_bar.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <cmath>

using namespace vesk;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

using CameraAnswer = Outcome<std::optional<PlatformCameraResult>>;
// When this variable is set, the process is the child run of noAudioServer, with no audio server
// at all.
const char *const kDeadAudioEnv = "VESK_DEVICE_SETTINGS_NO_AUDIO";
// The preference key the dialog writes when a microphone is tapped.
const QString kMicKey = QStringLiteral("preferred_microphone_id");

AudioInputDevice mic(const QString &id, bool bluetooth = false, const QString &label = QStringLiteral("Mic"))
{
    return AudioInputDevice {id, label, bluetooth};
}

// Builds 16-bit little-endian PCM: peak × sin(i × 0.3), rounded, 480 samples or 960 bytes by
// default. At i = 89 the angle 26.7 rad lies about 0.0035 rad from a crest, so the largest sample
// rounds to peak itself.
QByteArray tone(int peak, int samples = 480)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(std::lround(peak * std::sin(i * 0.3))), pcm.data() + i * 2);
    return pcm;
}

QCoro::Task<CameraAnswer> delayedAnswer(CameraAnswer answer)
{
    // The 50 ms pause lets the test see the button busy before the answer arrives.
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_return answer;
}

ZorpMainView *mainView(MainWindowHarness &harness)
{
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

// Opens the dialog the way the user does: the badge's menu, then "Dispositivos (Áudio & Câmera)".
AudioSettingsDialog *openSettings(MainWindowHarness &harness)
{
    UserProfileBadge *badge = mainView(harness)->rail()->profileBadge();
    QTest::mouseClick(badge, Qt::LeftButton);
    // openMenu may give no menu, and then the helper gives up with null.
    QMenu *menu = badge->openMenu();
    if (!menu)
        return nullptr;
    auto *entry = menu->findChild<QAction *>(QStringLiteral("settings"));
    // In a Qt action text "&&" stands for a literal '&', so the raw text holds two.
    if (!entry || entry->text() != QStringLiteral("Dispositivos (Áudio && Câmera)"))
        return nullptr;
    menu->close();
    entry->trigger();
    AudioSettingsDialog *dialog = nullptr;
    // Waits up to qWaitFor's default timeout for the dialog to exist and finish loading. On
    // timeout the helper returns null and the caller's QVERIFY fails.
    const bool shown = QTest::qWaitFor([&] {
        dialog = harness.window().findChild<AudioSettingsDialog *>();
        return dialog && !dialog->isLoading();
    });
    return shown ? dialog : nullptr;
}

tulvane::TulvaneSnackbarHost *snackbars(MainWindowHarness &harness)
{
    return tulvane::TulvaneOverlay::of(&harness.window()).snackbars();
}

// The dialog's row of `id`, or -1.
int rowOf(AudioSettingsDialog *dialog, const QString &id)
{
    for (int row = 0; row < dialog->devices().size(); ++row) {
        if (dialog->devices().at(row).id == id)
            return row;
    }
    return -1;
}

void clickRow(AudioSettingsDialog *dialog, int row)
{
    MicrophoneList *list = dialog->microphoneTab()->list();
    // Clicks the middle of the row's rectangle, in the viewport's coordinates where the list's
    // rows are drawn.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
}

// Waits until a mic test running for at least a few ticks shows a level meeting `predicate`.
bool waitLevel(AudioSettingsDialog *dialog, const std::function<bool(qreal)> &predicate)
{
    // The level is read only while the test is running, with a 5-second timeout.
    return QTest::qWaitFor([&] { return dialog->isMicTestRunning() && predicate(dialog->level()); }, 5000);
}

} // namespace

class DeviceSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void initialChoice_data();
    void initialChoice();
    void levels_data();
    void levels();
    void rowLabels();

    void chosenOnOpeningIsNotWritten();
    void choicesAreWrittenAtOnce();
    void micTestFollowsTheMicrophone();
    void soundButtonHeldWhilePlaying();
    void microphonesComeAndGo();
    void cameraTest_data();
    void cameraTest();
    void cameraTestOpensTheCaptureDialog();
    void noAudioServer();
    void noAudioServerChild();

private:
    // In the child run it returns false so the audio tests pass without running. Otherwise it
    // records a skip; the caller must still return, because qSkip called here cannot leave the
    // test function.
    bool needsAudio();
    bool deadAudioRun() const { return qEnvironmentVariableIsSet(kDeadAudioEnv); }

    // One private PulseAudio shared by all test functions, so microphones a test adds are removed
    // before it ends. _skipReason stays empty when the private server is usable.
    fakes::PrivatePulseAudio _pulse;
    QString _skipReason;
};

void DeviceSettingsTest::initTestCase()
{
    if (deadAudioRun()) {
        // A socket nobody listens on: the audio system finds no server at all.
        qputenv("PULSE_SERVER", "unix:/nonexistent/vesk-no-audio-server");
        return;
    }
    // On failure start fills _skipReason, and every audio test is then skipped.
    if (!_pulse.start(&_skipReason))
        return;
    AudioRecorder probe;
    const auto devices = probe.listInputDevices();
    // The private server can run and still be unseen by Qt, so the test looks for its known
    // microphone before trusting it.
    if (std::none_of(devices.cbegin(), devices.cend(), [](const auto &d) { return d.id == "vesk_mic_a"; }))
        _skipReason = QStringLiteral("the private PulseAudio's microphones are not visible to Qt");
}

bool DeviceSettingsTest::needsAudio()
{
    if (deadAudioRun())
        return false;
    if (_skipReason.isEmpty())
        return true;
    QTest::qSkip(qPrintable(QStringLiteral("no virtual audio: ") + _skipReason), __FILE__, __LINE__);
    return false;
}

void DeviceSettingsTest::initialChoice_data()
{
    QTest::addColumn<QList<AudioInputDevice>>("devices");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const auto builtIn = mic(QStringLiteral("alsa_input.builtin"));
    const auto usb = mic(QStringLiteral("alsa_input.usb"));
    const auto headset = mic(QStringLiteral("bluez_source.headset"), true);
    // The rules the rows show: a stored microphone that is present wins. Otherwise the first
    // Bluetooth one is chosen, else the first in the list. An empty list chooses nothing even with
    // a stored id.
    QTest::newRow("stored and present wins over Bluetooth")
        << QList {builtIn, headset, usb} << usb.id << usb.id;
    QTest::newRow("nothing stored: the headset") << QList {builtIn, headset} << QString() << headset.id;
    QTest::newRow("nothing stored, no Bluetooth: the first") << QList {usb, builtIn} << QString() << usb.id;
    QTest::newRow("stored one gone: the headset")
        << QList {builtIn, headset} << "alsa_input.gone" << headset.id;
    QTest::newRow("stored one gone, no Bluetooth: the first")
        << QList {builtIn, usb} << "alsa_input.gone" << builtIn.id;
    QTest::newRow("no microphone") << QList<AudioInputDevice> {} << usb.id << QString();
}

void DeviceSettingsTest::initialChoice()
{
    QFETCH(QList<AudioInputDevice>, devices);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const auto chosen = device_settings::initialMicrophone(devices, stored);
    QCOMPARE(chosen ? chosen->id : QString(), shown);
}

void DeviceSettingsTest::levels_data()
{
    QTest::addColumn<qreal>("dbfs");
    QTest::addColumn<qreal>("level");
    QTest::addColumn<bool>("red");
    // The level is linear in dBFS from -60 to 0: -30 gives (-30 + 60) / 60 = 0.5, -9 gives 0.85
    // and -6 gives 0.9. Values below -60 and NaN give 0. The bar turns red from 0.9 up, so 0.85
    // stays its normal colour.
    QTest::newRow("-60 dBFS: empty") << -60.0 << 0.0 << false;
    QTest::newRow("below -60: empty") << -75.0 << 0.0 << false;
    QTest::newRow("-30 dBFS: half") << -30.0 << 0.5 << false;
    QTest::newRow("0 dBFS: full, red") << 0.0 << 1.0 << true;
    QTest::newRow("-9 dBFS: 0.85, not yet red") << -9.0 << 0.85 << false;
    QTest::newRow("-6 dBFS: 0.9, red") << -6.0 << 0.9 << true;
    QTest::newRow("silence") << qQNaN() << 0.0 << false;
}

void DeviceSettingsTest::levels()
{
    QFETCH(qreal, dbfs);
    QFETCH(qreal, level);
    QFETCH(bool, red);
    QVERIFY(qAbs(device_settings::levelFromDbfs(dbfs) - level) < 1e-9);
    LevelBar bar;
    bar.setLevel(device_settings::levelFromDbfs(dbfs));
    QCOMPARE(bar.fillColour() == tulvane::colors::dangerRed, red);
    // The samples themselves: a half-scale tone peaks at -6 dBFS, silence has no level.
    QVERIFY(!device_settings::peakDbfs(QByteArray(960, '\0')));
    // A peak of 16384 is half of full scale, 20·log10(0.5) ≈ -6.02 dBFS. A peak of 32767 rounds to
    // 0 dBFS.
    QVERIFY(qAbs(*device_settings::peakDbfs(tone(16384)) + 6.02) < 0.1);
    QVERIFY(qAbs(*device_settings::peakDbfs(tone(32767)) - 0.0) < 0.01);
}

void DeviceSettingsTest::rowLabels()
{
    MicrophoneList list;
    // At this width the long name cannot fit in its row and is elided.
    list.resize(420, 300);
    const QString longName
        = QStringLiteral("Microfone de mesa USB com cancelamento de ruído e nome muito comprido");
    // The second argument marks which device is chosen; here that is row 1.
    list.setDevices(
        {mic("a", false, QStringLiteral("Interno")), mic("b", true, longName), mic("c", false, {})},
        mic("b", true, longName));
    QCOMPARE(list.rowLabel(0), QStringLiteral("Interno"));
    // A device with an empty label is named by its 1-based row: row 2 becomes "Microfone 3".
    QCOMPARE(list.rowLabel(2), QStringLiteral("Microfone 3"));
    QVERIFY(list.isRowChosen(1));
    QVERIFY(!list.isRowChosen(0));
    // The full name stays reachable when the row elides it.
    QCOMPARE(list.model()->index(1, 0).data(Qt::ToolTipRole).toString(), longName);
}

void DeviceSettingsTest::chosenOnOpeningIsNotWritten()
{
    if (!needsAudio())
        return;
    // The added microphone is the one expected chosen on opening, with nothing stored. It is
    // removed at the end so later tests see the private server's usual set.
    const auto headset = _pulse.addMicrophone(QStringLiteral("bluez_source.vesk_headset"), false,
                                              QStringLiteral("Fone_Bluetooth"));
    QVERIFY(headset);
    MainWindowHarness harness;
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    QCOMPARE(dialog->selectedDevice()->id, QStringLiteral("bluez_source.vesk_headset"));
    QVERIFY(dialog->microphoneTab()->list()->isRowChosen(
        rowOf(dialog, QStringLiteral("bluez_source.vesk_headset"))));
    // Showing a choice on opening must not write the preference; only a tap does.
    QVERIFY(!harness.scope().preferences().contains(kMicKey));
    QCOMPARE(dialog->microphoneTab()->page(), MicrophoneTab::Page::Devices);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("settings_input")).size() > 0);
    QVERIFY(_pulse.removeMicrophone(*headset));
}

void DeviceSettingsTest::choicesAreWrittenAtOnce()
{
    if (!needsAudio())
        return;
    MainWindowHarness harness;
    // A stored quality none of the three options match. The camera tab must show its default
    // without overwriting it.
    harness.setPreference(QStringLiteral("preferred_video_quality"), QStringLiteral("4k"));
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    PreferencesStore &preferences = harness.scope().preferences();

    // Microphone: a tap writes the key and the call holder takes the device.
    const int row = rowOf(dialog, QStringLiteral("vesk_mic_b"));
    QVERIFY(row >= 0);
    clickRow(dialog, row);
    QCOMPARE(preferences.stringValue(kMicKey), QStringLiteral("vesk_mic_b"));
    // The tap reaches the call holder at once, not only the preference.
    QCOMPARE(harness.scope().callCubit().selectedMicDevice()->id, QStringLiteral("vesk_mic_b"));
    QVERIFY(dialog->microphoneTab()->list()->isRowChosen(row));
    // The keyboard: arrows move, Enter chooses.
    MicrophoneList *list = dialog->microphoneTab()->list();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(row, 0));
    // Moves up unless the chosen row is the first, so the arrow always lands on another row.
    const int next = row > 0 ? row - 1 : row + 1;
    QTest::keyClick(list, row > 0 ? Qt::Key_Up : Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // Enter writes the row the arrow moved to, just as a tap does.
    QCOMPARE(preferences.stringValue(kMicKey), dialog->devices().at(next).id);

    // Output: nobody answers the host channel here, so the system's default is named.
    dialog->audioTabs()->setCurrentIndex(1);
    QTRY_VERIFY(!dialog->outputTab()->isLoading());
    QCOMPARE(dialog->outputTab()->shownName(), QStringLiteral("Dispositivo padrão do sistema"));
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("settings_output")).size() > 0);

    // Camera: defaults, a stored quality outside the three shows "720p" unwritten.
    dialog->tabs()->setCurrentIndex(1);
    CameraSettingsTab *camera = dialog->cameraTab();
    QVERIFY(camera->frontCard()->isChecked());
    QCOMPARE(camera->qualityBox()->currentText(), QStringLiteral("720p (HD - Equilibrado)"));
    QCOMPARE(preferences.stringValue(QStringLiteral("preferred_video_quality")), QStringLiteral("4k"));
    QVERIFY(!preferences.contains(QStringLiteral("preferred_camera_position")));
    // At rest, every text whole, and the quality box rounded at its right end as at its left: its arrow
    // inside the box, not a square button over its corners.
    ScreenChecks::verifyTextsFit(dialog);
    const QImage box = camera->qualityBox()->grab().toImage();
    // Pixels two in from the right edge are compared with those two in from the left, top and
    // bottom. Matching colours show both ends are rounded alike.
    const int right = box.width() - 2;
    const int bottom = box.height() - 2;
    QCOMPARE(box.pixelColor(right, 1), box.pixelColor(1, 1));
    QCOMPARE(box.pixelColor(right, bottom), box.pixelColor(1, bottom));
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("settings_camera")).size() > 0);
    // Its list, open: every entry whole, inside the window.
    camera->qualityBox()->showPopup();
    QWidget *popup = camera->qualityBox()->view()->window();
    QTRY_VERIFY(popup->isVisible());
    // An empty string means the check found the popup inside its window.
    QCOMPARE(ScreenChecks::popupOutsideItsWindow(popup), QString());
    QVERIFY(ScreenArtifacts::saveWithPopup(&harness.window(), popup,
                                           QStringLiteral("settings_camera_quality_list"))
                .size()
            > 0);
    camera->qualityBox()->hidePopup();
    QTest::mouseClick(camera->backCard(), Qt::LeftButton);
    QCOMPARE(preferences.stringValue(QStringLiteral("preferred_camera_position")), QStringLiteral("back"));
    QVERIFY(camera->backCard()->isChecked());
    QVERIFY(!camera->frontCard()->isChecked());
    QComboBox *quality = camera->qualityBox();
    // setCurrentIndex does not emit activated, which Qt emits only on user action, so it is
    // emitted by hand. Index 2 is the 480p entry.
    quality->setCurrentIndex(2);
    Q_EMIT quality->activated(2);
    QCOMPARE(preferences.stringValue(QStringLiteral("preferred_video_quality")), QStringLiteral("480p"));

    // Closing keeps what was chosen: nothing more is written.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!harness.window().findChild<AudioSettingsDialog *>());
    QCOMPARE(preferences.stringValue(QStringLiteral("preferred_camera_position")), QStringLiteral("back"));
}

void DeviceSettingsTest::micTestFollowsTheMicrophone()
{
    if (!needsAudio())
        return;
    const auto toneMic
        = _pulse.addMicrophone(QStringLiteral("vesk_tone"), true, QStringLiteral("Tom_de_teste"));
    QVERIFY(toneMic);
    MainWindowHarness harness;
    // The stored choice is the private server's silent microphone, so the test starts on it.
    harness.setPreference(kMicKey, QStringLiteral("vesk_mic_a"));
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    QVERIFY(rowOf(dialog, QStringLiteral("vesk_tone")) >= 0);
    // Index 2 of the outer tabs is the tests tab.
    dialog->tabs()->setCurrentIndex(2);
    DeviceTestsTab *tests = dialog->testsTab();
    QCOMPARE(tests->levelBar()->level(), 0.0);

    // The silent microphone: the test runs and the bar stays empty.
    QTest::mouseClick(tests->micButton(), Qt::LeftButton);
    QVERIFY(dialog->isMicTestRunning());
    QCOMPARE(dialog->meter()->deviceId(), QStringLiteral("vesk_mic_a"));
    QVERIFY(tests->micButton()->text().endsWith(QStringLiteral("Parar")));
    // Starting the recorder can take a while on a loaded machine, hence the long wait.
    QVERIFY(QTest::qWaitFor([&] { return dialog->meter()->recorder()->isRecording(); }, 20000));
    // The spy starts once recording runs. Three level updates that all leave the level at 0 show
    // the microphone is silent, not just slow to start.
    QSignalSpy ticks(dialog->meter(), &MicLevelMeter::levelChanged);
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 20000));
    QCOMPARE(dialog->level(), 0.0);

    // Another microphone restarts the test on it: the tone peaks at -6 dBFS, about 0.9 and red.
    dialog->selectAudioDevice(dialog->devices().at(rowOf(dialog, QStringLiteral("vesk_tone"))));
    QCOMPARE(dialog->meter()->deviceId(), QStringLiteral("vesk_tone"));
    // The tone's -6 dBFS peak maps to a level of 0.9, within 0.02, which is also where the bar
    // turns red.
    QVERIFY(waitLevel(dialog, [](qreal level) { return qAbs(level - 0.9) < 0.02; }));
    QCOMPARE(tests->levelBar()->fillColour(), tulvane::colors::dangerRed);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("settings_tests")).size() > 0);

    // Stop empties the bar; closing the dialog with a test running stops the recording.
    QTest::mouseClick(tests->micButton(), Qt::LeftButton);
    QVERIFY(!dialog->isMicTestRunning());
    QCOMPARE(tests->levelBar()->level(), 0.0);
    QTest::mouseClick(tests->micButton(), Qt::LeftButton);
    QVERIFY(dialog->isMicTestRunning());
    // A QPointer, because closing the dialog may delete the recorder. The check below accepts it
    // gone or stopped.
    const QPointer<AudioRecorder> recorder = dialog->meter()->recorder();
    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    QVERIFY(!recorder || !recorder->isRecording());
    QTRY_VERIFY(!harness.window().findChild<AudioSettingsDialog *>());
    QVERIFY(_pulse.removeMicrophone(*toneMic));
}

void DeviceSettingsTest::soundButtonHeldWhilePlaying()
{
    if (!needsAudio())
        return;
    fakes::LogCapture log;
    MainWindowHarness harness;
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    QCOMPARE(AudioSettingsDialog::kSoundLockMs, 3300);
    // Shortens the 3300 ms lock so the test waits 400 ms instead.
    dialog->setSoundLockMs(400);
    dialog->tabs()->setCurrentIndex(2);
    tulvane::TulvaneBusyButton *sound = dialog->testsTab()->soundButton();
    QTest::mouseClick(sound, Qt::LeftButton);
    QVERIFY(dialog->isSoundPlaying());
    QVERIFY(sound->isBusy());
    QVERIFY(!sound->isEnabled());
    QCOMPARE(sound->text(), QStringLiteral("Tocando..."));
    // Pressed again while locked: nothing new starts.
    QTest::mouseClick(sound, Qt::LeftButton);
    QTRY_VERIFY(!dialog->isSoundPlaying());
    QVERIFY(sound->isEnabled());
    QCOMPARE(sound->text(), QStringLiteral("▶  Tocar som de teste"));
    // No error may be logged for playing the test sound.
    QVERIFY(!log.contains(QStringLiteral("Erro ao tocar som de teste")));
}

void DeviceSettingsTest::microphonesComeAndGo()
{
    if (!needsAudio())
        return;
    MainWindowHarness harness;
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    const int before = int(dialog->devices().size());

    // A microphone plugged in while open shows up.
    const auto plugged = _pulse.addMicrophone(QStringLiteral("vesk_usb"), false, QStringLiteral("USB"));
    QVERIFY(plugged);
    // A microphone added while the dialog is open must appear in the list within 5 seconds.
    QVERIFY(QTest::qWaitFor([&] { return rowOf(dialog, QStringLiteral("vesk_usb")) >= 0; }, 5000));
    QCOMPARE(dialog->microphoneTab()->list()->rowCount(), before + 1);

    // Chosen and tested, then pulled out: the choice falls back and the test stops.
    clickRow(dialog, rowOf(dialog, QStringLiteral("vesk_usb")));
    dialog->tabs()->setCurrentIndex(2);
    QTest::mouseClick(dialog->testsTab()->micButton(), Qt::LeftButton);
    QVERIFY(dialog->isMicTestRunning());
    QVERIFY(_pulse.removeMicrophone(*plugged));
    QVERIFY(QTest::qWaitFor([&] { return rowOf(dialog, QStringLiteral("vesk_usb")) < 0; }, 5000));
    // Once the tested microphone is gone, the running test must stop, and the choice falls back to
    // another device.
    QVERIFY(QTest::qWaitFor([&] { return !dialog->isMicTestRunning(); }, 20000));
    QVERIFY(dialog->selectedDevice());
    QVERIFY(dialog->selectedDevice()->id != QStringLiteral("vesk_usb"));
    QCOMPARE(dialog->microphoneTab()->list()->rowCount(), before);
}

void DeviceSettingsTest::cameraTest_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("notice");
    // The notice column is the snackbar text expected afterwards. An empty one means no snackbar,
    // as when the capture dialog is closed without a photo.
    QTest::newRow("a photo") << "photo" << QStringLiteral("✅ Câmera testada com sucesso!");
    QTest::newRow("closed without a photo") << "closed" << QString();
    QTest::newRow("camera failed")
        << "failure"
        << QStringLiteral("⚠️ Não foi possível abrir o preview da câmera: câmera ocupada");
}

void DeviceSettingsTest::cameraTest()
{
    QFETCH(QString, user);
    QFETCH(QString, notice);
    // The child run has no audio, and this test does not need it.
    if (deadAudioRun())
        return;
    QList<bool> openedInVideo;
    // A success with no result stands for the capture dialog closed without a photo.
    CameraAnswer answer = CameraAnswer::success(std::nullopt);
    if (user == QLatin1String("photo"))
        answer
            = CameraAnswer::success(PlatformCameraResult {std::nullopt, QByteArray("\xFF\xD8\xFF"), false});
    else if (user == QLatin1String("failure"))
        answer = CameraAnswer::failure(QStringLiteral("câmera ocupada"));
    // The facade with its dialog scripted: the capture dialog's answer, a moment later.
    DesktopCameraService camera([&](QWidget *, bool video) -> QCoro::Task<CameraAnswer> {
        openedInVideo.append(video);
        return delayedAnswer(answer);
    });
    PlatformCameraService::Override scoped(camera);
    MainWindowHarness harness;
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    dialog->tabs()->setCurrentIndex(2);
    tulvane::TulvaneBusyButton *button = dialog->testsTab()->cameraButton();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(dialog->isCameraTestRunning());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Testando..."));
    QTRY_VERIFY(!dialog->isCameraTestRunning());
    // Exactly one opening, in photo mode.
    QCOMPARE(openedInVideo, QList<bool> {false});
    QVERIFY(button->isEnabled());
    const auto &current = snackbars(harness)->current();
    QCOMPARE(current ? current->text : QString(), notice);
}

void DeviceSettingsTest::cameraTestOpensTheCaptureDialog()
{
    if (deadAudioRun())
        return;
    // No scripted facade: the real capture dialog on the window's camera plug-in, as the host registers it.
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    MainWindowHarness harness;
    QVERIFY(harness.start());
    MultiWindowPlugin::registerWith(PluginRegistrar(harness.engine(), QStringLiteral("MultiWindowPlugin")));
    plugins::WindowsMediaCameraPlugin::registerWith(
        PluginRegistrar(harness.engine(), QStringLiteral("WindowsMediaCameraPlugin")));
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    dialog->tabs()->setCurrentIndex(2);
    QTest::mouseClick(dialog->testsTab()->cameraButton(), Qt::LeftButton);
    CameraCaptureModal *capture = nullptr;
    // Assigns inside the retry, so capture holds the dialog once it appears.
    QTRY_VERIFY((capture = harness.window().findChild<CameraCaptureModal *>()));
    QCOMPARE(capture->mode(), CameraCaptureMode::photo);
    QTRY_VERIFY(capture->previewReady());
    capture->pressShutter();
    // Waits until the shutter has taken a picture before sending it, which ends the camera test
    // with success.
    QTRY_VERIFY(capture->holdsCapture());
    capture->send();
    QTRY_VERIFY(!dialog->isCameraTestRunning());
    const auto &current = snackbars(harness)->current();
    QCOMPARE(current ? current->text : QString(), QStringLiteral("✅ Câmera testada com sucesso!"));
}

void DeviceSettingsTest::noAudioServer()
{
    if (deadAudioRun())
        return;
    // The audio system is read once per process: the run without a server is a process of its own.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child sees the variable, so only its dead-audio branch runs.
    environment.insert(QString::fromLatin1(kDeadAudioEnv), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary with one function name as its argument, so only
    // noAudioServerChild runs there.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noAudioServerChild")});
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    // A skip would also exit with 0, so the output must show the child function passed.
    QVERIFY2(output.contains(QStringLiteral("PASS   : DeviceSettingsTest::noAudioServerChild")),
             qPrintable(output));
}

void DeviceSettingsTest::noAudioServerChild()
{
    // Outside the child the test only skips.
    if (!deadAudioRun())
        QSKIP("runs in the child process of noAudioServer");
    fakes::LogCapture log;
    MainWindowHarness harness;
    QVERIFY(harness.start());
    AudioSettingsDialog *dialog = openSettings(harness);
    QVERIFY(dialog);
    // No server means no microphones and no choice, and the tab shows its no-device page.
    QVERIFY(dialog->devices().isEmpty());
    QVERIFY(!dialog->selectedDevice());
    QCOMPARE(dialog->microphoneTab()->page(), MicrophoneTab::Page::NoDevice);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("settings_no_device")).size()
            > 0);
    dialog->audioTabs()->setCurrentIndex(1);
    QTRY_VERIFY(!dialog->outputTab()->isLoading());
    QCOMPARE(dialog->outputTab()->shownName(), QStringLiteral("Dispositivo padrão do sistema"));

    dialog->tabs()->setCurrentIndex(2);
    dialog->setSoundLockMs(300);
    // The mic test fails to start and only logs the error.
    QTest::mouseClick(dialog->testsTab()->micButton(), Qt::LeftButton);
    QVERIFY(!dialog->isMicTestRunning());
    QVERIFY(log.contains(QStringLiteral(">>> [AudioSettingsDialog] Erro ao iniciar teste de microfone: ")));
    QTest::mouseClick(dialog->testsTab()->soundButton(), Qt::LeftButton);
    // Even when playing fails and the error is logged, the sound button stays locked for the 300
    // ms lock, then comes back enabled.
    QVERIFY(dialog->isSoundPlaying());
    QVERIFY(log.contains(QStringLiteral(">>> [AudioSettingsDialog] Erro ao tocar som de teste: ")));
    QTRY_VERIFY(!dialog->isSoundPlaying());
    QVERIFY(dialog->testsTab()->soundButton()->isEnabled());
}

// QTEST_MAIN rather than the GUI-less main used for the core tests, since these tests build real
// widgets.
QTEST_MAIN(DeviceSettingsTest)
#include "tst_device_settings.moc"
