// Guards the voice clips of the composer: the start/finish/cancel machine (a
// finish or cancel during the start, the 750 ms floor, the counted seconds),
// the keys on the recording bar, the choice of microphone and rate, the files
// that must not be sent, and real clips from a private PulseAudio through
// FFmpeg to the upload fake, each as long as it was recorded, and a disk too full for a clip named as
// the cause, with nothing of the clip left on it.
#include "core/services/media_file_probe.h"
#include "fakes/private_pulse_audio.h"
#include "features/chat/data/pcm_voice_clip_recorder.h"
#include "features/chat/presentation/widgets/composer/audio_input.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/microphone_chooser_sheet.h"
#include "features/chat/presentation/widgets/composer/recording_bar.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "support/composer_stack.h"
#include "support/screen_artifacts.h"
#include "support/small_file_system.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace vesk;
using vesk::testsupport::ComposerStack;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScriptedVoiceClipRecorder;
using Clip = ScriptedVoiceClipRecorder::Clip;

// Every test builds a fresh ComposerStack, signs in, opens a conversation and reaches the voice
// machinery through the bar's AudioInput: its controller, its microphone button and its recording
// bar. Most tests drive the scripted recorder through its knobs (devices, holdStarts,
// failingDevices, permission, clip, clipBytes, stopReturnsNoPath), then read back what it logged
// in starts() and stops(). Outcomes are judged from outside: the "audio_ptt" payloads the fake
// server received, the stack's notices, its waits and the files on disk. The real-recorder tests
// swap in a new ChatInputBar before sign-in and need the private PulseAudio started in
// initTestCase; without it they skip and give its error as the reason.
Q_DECLARE_METATYPE(vesk::AudioInputDevice)

namespace {

// The notice expected whenever a stopped clip is judged unusable; unusableClipsAreNotSent waits
// for exactly this text.
const QString kNoAudio
    = QStringLiteral("Nenhum áudio detectado pelo microfone. Fale por pelo menos 1 segundo.");

// Builds a scripted input device whose display name is its id in upper case, so "mic-a" shows as
// "MIC-A" in the chooser's notice; rates default to a single 48000 Hz entry.
AudioInputDevice device(const QString &id, bool bluetooth = false, QList<int> rates = {48000})
{
    return {id, id.toUpper(), bluetooth, rates};
}

VoiceClipController *controllerOf(ComposerStack &stack)
{
    // Read through stack.bar on every call, so after useRealRecorder replaces the bar this reaches
    // the new bar's controller.
    return stack.bar->audioInput()->controller();
}

RoundIconButton *micOf(ComposerStack &stack)
{
    // The microphone button: a left click starts a clip and a right click opens the microphone
    // chooser sheet.
    return stack.bar->audioInput()->actionButton();
}

bool waitRecording(ComposerStack &stack)
{
    // True once the controller reports recording, the point at which the recording bar is up;
    // false after 5 s.
    return QTest::qWaitFor([&] { return controllerOf(stack)->isRecording(); }, 5000);
}

// The "chat_message" envelopes of voice clips the fake received.
QList<QJsonObject> clipsSent(ComposerStack &stack)
{
    QList<QJsonObject> clips;
    for (const QJsonObject &payload : stack.sentPayloads()) {
        // Only payloads of kind "audio_ptt" count, so text messages the stack sends on its own
        // never count as clips.
        if (payload.value(QLatin1String("kind")).toString() == QLatin1String("audio_ptt"))
            clips.append(payload);
    }
    return clips;
}

} // namespace

// A Qt Test case whose private slots run in declaration order, each "_data" slot feeding rows to
// the slot of the same name.
class TestComposerVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void immediateSendWaitsForTheFloor();
    void clipGoesToNoOtherConversation_data();
    void clipGoesToNoOtherConversation();
    void releaseBeforeTheStartFinishesAfterIt();
    void cancelDuringTheStartRecordsNothing();
    void seventyFiveSeconds();
    void deviceChoice_data();
    void deviceChoice();
    void startFallbacks_data();
    void startFallbacks();
    void inACallTheMicrophoneIsInert();
    void unusableClipsAreNotSent_data();
    void unusableClipsAreNotSent();
    void cancelDeletesTheClip();
    void keysOnTheRecordingBar_data();
    void keysOnTheRecordingBar();
    void failedUploadIsTold();
    void chooserStoresTheChoice();
    void recordingWaveFillsWithTheSeconds_data();
    void recordingWaveFillsWithTheSeconds();
    void recordingScreenshot();
    void realClipThroughPulseAudio();
    void realClipHoldsItsLength_data();
    void realClipHoldsItsLength();
    void clipOnAFullDisk_data();
    void clipOnAFullDisk();

private:
    // Puts a composer on the real recorder, its clips in `folder`, in place of the scripted one.
    static void useRealRecorder(ComposerStack &stack, const QString &folder);
    // Adds the microphone "vesk_tone" playing a tone, once Qt lists it; its module, or nothing.
    std::optional<QString> addToneMicrophone();

    // Null when the private PulseAudio could not start; each real-audio test checks this first and
    // skips.
    std::unique_ptr<fakes::PrivatePulseAudio> _pulse;
    // Filled by PrivatePulseAudio::start on failure and appended to the skip message.
    QString _pulseError;
};

void TestComposerVoice::initTestCase()
{
    // The theme has to be installed first, since the widgets and the colour checks (greyIcon) read
    // it.
    tulvane::TulvaneTheme::install();
    // Before anything asks Qt for audio devices.
    _pulse = std::make_unique<fakes::PrivatePulseAudio>();
    // A failed start keeps no half-started server: the pointer is dropped and only the reason is
    // kept.
    if (!_pulse->start(&_pulseError))
        _pulse.reset();
}

void TestComposerVoice::immediateSendWaitsForTheFloor()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // One plain device, so the start cannot fall back and the clip comes from "mic-a".
    stack.recorder->devices = {device(QStringLiteral("mic-a"))};
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    QVERIFY(stack.state().isRecordingPtt);
    QVERIFY(stack.bar->audioInput()->recordingBar()->isVisible());
    // Sending at once, with the fake clock not moved, ends the clip before the floor; the
    // controller has to wait out the rest.
    QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !clipsSent(stack).isEmpty(); }, 5000));
    // Exactly one wait, of 750 ms, is asked for. In seventyFiveSeconds the clock is already past
    // the floor and no wait is asked at all.
    QCOMPARE(stack.waits, QList<qint64> {750});
    const QJsonObject clip = clipsSent(stack).last();
    // The clip that was lifted to the floor is reported as 1 second long, the figure also shown in
    // the message text below.
    QCOMPARE(clip.value(QLatin1String("audio_duration")).toInt(), 1);
    // The fake stores an upload as "<count>_<name sent>".
    const QString sentName = stack.server.files().lastStoredName().section(QLatin1Char('_'), 1);
    QVERIFY2(sentName.startsWith(QLatin1String("ptt_")) && sentName.endsWith(QLatin1String(".m4a")),
             qPrintable(sentName));
    QCOMPARE(stack.messages().last().content, QStringLiteral("Mensagem de voz (1s)"));
    QVERIFY(!stack.state().isRecordingPtt);
    QVERIFY(stack.bar->audioInput()->isMicrophoneShown());
    // The scripted recorder logs every start with the path it was told to write, so the local file
    // can be checked after the send.
    const QString path = stack.recorder->starts().last().path;
    QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("zorp_ptt_")));
    // A sent clip stays on disk; only a cancel or a drop deletes it, as the later tests check.
    QVERIFY(QFileInfo::exists(path));
}

void TestComposerVoice::releaseBeforeTheStartFinishesAfterIt()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // With holdStarts the scripted start does not complete until release(), which keeps the
    // controller in its starting state.
    stack.recorder->holdStarts = true;
    bool barShown = false;
    // Records whether the controller ever reported recording, which would mean the recording bar
    // was shown.
    connect(controllerOf(stack), &VoiceClipController::changed, this,
            [&] { barShown = barShown || controllerOf(stack)->isRecording(); });
    QTest::mousePress(micOf(stack), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !stack.recorder->starts().isEmpty(); }, 20000));
    // Let go while the start is still pending; the controller must remember the release and finish
    // once the start completes.
    QTest::mouseRelease(micOf(stack), Qt::LeftButton);
    QVERIFY(controllerOf(stack)->isStarting());
    // Only now does the start complete; the remembered release turns it straight into a finish and
    // a send, so the bar is never shown.
    stack.recorder->release();
    QVERIFY(QTest::qWaitFor([&] { return !clipsSent(stack).isEmpty(); }, 5000));
    QVERIFY(!barShown);
    // Even a clip finished right after its start is sent as 1 second, because of the floor.
    QCOMPARE(clipsSent(stack).last().value(QLatin1String("audio_duration")).toInt(), 1);
}

void TestComposerVoice::cancelDuringTheStartRecordsNothing()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    stack.recorder->holdStarts = true;
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !stack.recorder->starts().isEmpty(); }, 20000));
    // Cancelled while the start is held: when it completes the recorder must be stopped at once
    // and its file removed.
    controllerOf(stack)->cancel();
    stack.recorder->release();
    // A single stop after the release proves the late start was stopped, not left running.
    QVERIFY(QTest::qWaitFor([&] { return stack.recorder->stops() == 1; }, 20000));
    QVERIFY(stack.settle());
    QVERIFY(!controllerOf(stack)->isRecording());
    QVERIFY(clipsSent(stack).isEmpty());
    // The path the start was given must no longer exist, so no piece of the cancelled clip is left
    // behind.
    QVERIFY(!QFileInfo::exists(stack.recorder->starts().last().path));
}

void TestComposerVoice::seventyFiveSeconds()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    // Moves the stack's fake clock 75 s ahead, so the seconds the controller counts jump to 75
    // without waiting that long.
    stack.clockMs += 75000;
    // The tick is shortened: read the bar and send at the 75th second, before the
    // next tick.
    RecordingBar *bar = stack.bar->audioInput()->recordingBar();
    QString elapsed;
    QString label;
    // The bar and the send label are read inside the first change at 75 s; finishing there keeps a
    // later tick from moving the count past 75.
    connect(controllerOf(stack), &VoiceClipController::changed, this, [&] {
        // The check on elapsed makes the handler act once, even though finish() itself sends
        // further changes.
        if (controllerOf(stack)->seconds() != 75 || !elapsed.isEmpty())
            return;
        elapsed = bar->elapsedText();
        label = bar->sendButton()->text();
        controllerOf(stack)->finish();
    });
    QVERIFY(QTest::qWaitFor([&] { return !clipsSent(stack).isEmpty(); }, 10000));
    // The bar shows minutes and seconds, 75 s becoming "01:15", while the send button shows the
    // plain count.
    QCOMPARE(elapsed, QStringLiteral("01:15"));
    QCOMPARE(label, QStringLiteral("Enviar (75s)"));
    QVERIFY(stack.waits.isEmpty());
    QCOMPARE(clipsSent(stack).last().value(QLatin1String("audio_duration")).toInt(), 75);
    QCOMPARE(stack.messages().last().content, QStringLiteral("Mensagem de voz (75s)"));
}

void TestComposerVoice::deviceChoice_data()
{
    QTest::addColumn<QList<AudioInputDevice>>("devices");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");
    QTest::addColumn<int>("rate");
    // No rates at all: the rows that choose this device expect the 44100 Hz fallback rate.
    const AudioInputDevice a = device(QStringLiteral("mic-a"), false, {});
    // The only Bluetooth device; its first listed rate, 16000, is the one the rows expect whenever
    // it is chosen.
    const AudioInputDevice b = device(QStringLiteral("bluez_input.b"), true, {16000, 8000});
    const AudioInputDevice c = device(QStringLiteral("mic-c"), false, {48000, 44100});
    // A stored id that is present wins, and the first of mic-c's rates, 48000, is used.
    QTest::newRow("stored id present") << QList {a, b, c} << "mic-c"
                                       << "mic-c" << 48000;
    QTest::newRow("stale id: first Bluetooth") << QList {a, b, c} << "gone"
                                               << "bluez_input.b" << 16000;
    // Stale id and no Bluetooth device: the first device, mic-a, is used, and because it lists no
    // rate, 44100.
    QTest::newRow("stale id, no Bluetooth: first device") << QList {a, c} << "gone"
                                                          << "mic-a" << 44100;
    QTest::newRow("nothing stored: first Bluetooth") << QList {a, b} << ""
                                                     << "bluez_input.b" << 16000;
    // No devices at all: an empty id, meaning the system's default input, at 44100 Hz.
    QTest::newRow("no devices: the system's input") << QList<AudioInputDevice> {} << "gone"
                                                    << "" << 44100;
}

void TestComposerVoice::deviceChoice()
{
    QFETCH(QList<AudioInputDevice>, devices);
    QFETCH(QString, stored);
    QFETCH(QString, used);
    QFETCH(int, rate);
    ComposerStack stack;
    // An empty "stored" row means no preference is written at all, not an empty one.
    if (!stored.isEmpty())
        stack.preferences->setValue(QStringLiteral("preferred_microphone_id"), stored);
    QVERIFY(stack.signInAndOpen());
    stack.recorder->devices = devices;
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    const auto &start = stack.recorder->starts().last();
    QCOMPARE(start.deviceId, used);
    QCOMPARE(start.settings.sampleRate, rate);
    // Whatever device is chosen, the rows expect a 64 kb/s mono encoding.
    QCOMPARE(start.settings.bitRate, 64000);
    QCOMPARE(start.settings.channels, 1);
    // Choosing a fallback must never overwrite the stored preference, stale or missing.
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("preferred_microphone_id")), stored);
}

void TestComposerVoice::startFallbacks_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<QString>("notice");
    // The listed device fails, and the start is tried again once on the default input (the empty
    // id), which succeeds.
    QTest::newRow("device fails, default used")
        << QStringList {"mic-a"} << true << QStringList {"mic-a", ""} << "";
    // When the default fails too, the start gives up after those two tries and a notice names the
    // device failure.
    QTest::newRow("both fail") << QStringList {"mic-a", ""} << true << QStringList {"mic-a", ""}
                               << "Não foi possível iniciar o microfone no dispositivo.";
    // With permission refused nothing is tried, so starts() stays empty and only the permission
    // notice remains.
    QTest::newRow("no permission") << QStringList {} << false << QStringList {}
                                   << "Permissão de microfone necessária para gravar áudio.";
}

void TestComposerVoice::startFallbacks()
{
    QFETCH(QStringList, failing);
    QFETCH(bool, permission);
    QFETCH(QStringList, tried);
    QFETCH(QString, notice);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    stack.recorder->devices = {device(QStringLiteral("mic-a"))};
    stack.recorder->failingDevices = QSet<QString>(failing.begin(), failing.end());
    // The permission query itself succeeds; its value is what grants or refuses the microphone.
    stack.recorder->permission = Outcome<bool>::success(permission);
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !controllerOf(stack)->isStarting(); }, 20000));
    QStringList devices;
    for (const auto &start : stack.recorder->starts())
        devices << start.deviceId;
    QCOMPARE(devices, tried);
    // Recording goes on only in the rows that expect no notice.
    QCOMPARE(controllerOf(stack)->isRecording(), notice.isEmpty());
    if (!notice.isEmpty())
        QCOMPARE(stack.notices(), QStringList {notice});
}

void TestComposerVoice::inACallTheMicrophoneIsInert()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // Joining a huddle sets activeHuddleChannelId, which makes the microphone button inert.
    stack.cubit.toggleHuddle(QStringLiteral("hud-sala-geral"));
    QVERIFY(stack.state().activeHuddleChannelId);
    QCOMPARE(micOf(stack)->iconColour(), tulvane::colors::greyIcon);
    QCOMPARE(micOf(stack)->toolTip(), QStringLiteral("Não é possível gravar áudio durante uma chamada"));
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    // Neither click does anything: the left one starts no clip and the right one opens no chooser,
    // so no overlay layer appears.
    QTest::mouseClick(micOf(stack), Qt::RightButton);
    QVERIFY(tulvane::TulvaneOverlay::of(&stack.window).layers().isEmpty());
    // Asked anyway (the call began after the button was drawn): the notice,
    // nothing recorded.
    controllerOf(stack)->start();
    // A start asked for directly is refused before the recorder is reached; it only leaves the
    // notice below.
    QVERIFY(stack.recorder->starts().isEmpty());
    QCOMPARE(stack.notices(),
             QStringList {QStringLiteral("🎙️ Não é possível gravar áudio durante uma chamada.")});
}

void TestComposerVoice::unusableClipsAreNotSent_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("noPath");
    // Exactly 100 bytes still counts as unusable, so the size limit the controller uses lies above
    // 100.
    QTest::newRow("exactly 100 bytes") << int(Clip::Bytes) << qint64(100) << false;
    // A file with a valid MPEG-4 header but no audio must also be refused.
    QTest::newRow("an MPEG-4 header without audio") << int(Clip::HeaderOnly) << qint64(0) << false;
    QTest::newRow("bytes that are no audio") << int(Clip::Bytes) << qint64(4000) << false;
    // The recorder's stop gives back no path, so there is no file to check, and the same notice is
    // expected.
    QTest::newRow("no file at the remembered path") << int(Clip::None) << qint64(0) << true;
}

void TestComposerVoice::unusableClipsAreNotSent()
{
    QFETCH(int, clip);
    QFETCH(qint64, bytes);
    QFETCH(bool, noPath);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // The column holds the Clip enum as an int, since that is what the data table stores.
    stack.recorder->clip = Clip(clip);
    stack.recorder->clipBytes = bytes;
    stack.recorder->stopReturnsNoPath = noPath;
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return stack.notices().contains(kNoAudio); }, 20000));
    QVERIFY(stack.settle());
    QVERIFY(clipsSent(stack).isEmpty());
    // Nothing reached the upload fake either, not only no chat message.
    QVERIFY(stack.server.files().lastStoredName().isEmpty());
}

void TestComposerVoice::cancelDeletesTheClip()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    // Escape on the recording bar cancels the clip, just like the bin button.
    QTest::keyClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return stack.recorder->stops() == 1; }, 20000));
    QVERIFY(stack.settle());
    QVERIFY(!QFileInfo::exists(stack.recorder->starts().last().path));
    QVERIFY(clipsSent(stack).isEmpty());
    // A cancel is silent: no notice, unlike an unusable or a failed clip.
    QVERIFY(stack.notices().isEmpty());
    QVERIFY(!stack.state().isRecordingPtt);
    QVERIFY(stack.bar->audioInput()->isMicrophoneShown());
}

void TestComposerVoice::keysOnTheRecordingBar_data()
{
    // The widget the key goes to: the bin, the send button, or the bar itself (no button focused).
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sent");
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    // The bin, whatever key activates it, cancels the clip.
    QTest::newRow("bin, Return") << "bin" << int(Qt::Key_Return) << none << false;
    QTest::newRow("bin, keypad Enter") << "bin" << int(Qt::Key_Enter) << keypad << false;
    QTest::newRow("bin, Space") << "bin" << int(Qt::Key_Space) << none << false;
    QTest::newRow("send, Return") << "send" << int(Qt::Key_Return) << none << true;
    QTest::newRow("send, keypad Enter") << "send" << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("send, Space") << "send" << int(Qt::Key_Space) << none << true;
    // With focus on the bar itself and no button focused, Return sends.
    QTest::newRow("no button focused, Return") << "bar" << int(Qt::Key_Return) << none << true;
}

void TestComposerVoice::keysOnTheRecordingBar()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, sent);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    RecordingBar *bar = stack.bar->audioInput()->recordingBar();
    QWidget *focused = bar;
    if (target == QLatin1String("bin"))
        focused = bar->cancelButton();
    else if (target == QLatin1String("send"))
        focused = bar->sendButton();
    // Focus is set explicitly so the key goes to the chosen widget and not to the composer's text
    // field.
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Every row ends the recording with exactly one stop, whether it sends or cancels.
    QVERIFY(QTest::qWaitFor([&] { return stack.recorder->stops() == 1; }, 20000));
    if (sent)
        QVERIFY(QTest::qWaitFor([&] { return clipsSent(stack).size() == 1; }, 5000));
    QVERIFY(stack.settle());
    QCOMPARE(clipsSent(stack).size(), sent ? 1 : 0);
    // The clip file is kept only when it is sent; a cancel deletes it.
    QCOMPARE(QFileInfo::exists(stack.recorder->starts().last().path), sent);
    QVERIFY(stack.bar->audioInput()->isMicrophoneShown());
}

void TestComposerVoice::failedUploadIsTold()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // Every upload now fails with HTTP 500 and that body; the notice must carry both the status
    // and the body.
    stack.server.files().setUploadStatus(500, "disco cheio");
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !stack.notices().isEmpty(); }, 5000));
    QCOMPARE(stack.notices(),
             QStringList {QStringLiteral("⚠️ Falha ao enviar áudio: Upload "
                                         "falhou (HTTP 500): disco cheio")});
    // A clip whose upload failed sends no chat message.
    QVERIFY(clipsSent(stack).isEmpty());
}

void TestComposerVoice::chooserStoresTheChoice()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // Tall enough for the whole sheet in the picture.
    stack.window.resize(900, 520);
    stack.recorder->devices
        = {device(QStringLiteral("mic-a")), {QStringLiteral("bluez_b"), QString(), true, {16000}}};
    QTest::mouseClick(micOf(stack), Qt::RightButton);
    QVERIFY(QTest::qWaitFor([&] { return !tulvane::TulvaneOverlay::of(&stack.window).layers().isEmpty(); },
                            3000));
    const QList<MicrophoneRow *> rows = stack.window.findChildren<MicrophoneRow *>();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1]->title(), QStringLiteral("Microfone 2"));
    // A Bluetooth subtitle shows its first rate in kHz and then every rate in Hz.
    QCOMPARE(rows[1]->subtitle(), QStringLiteral("Bluetooth (16 kHz) • Taxas: 16000 Hz"));
    // Nothing is stored, so the first Bluetooth device is the one marked as chosen, as in
    // deviceChoice.
    QVERIFY(rows[1]->isChosen());
    QCOMPARE(rows[0]->subtitle(), QStringLiteral("Entrada de Áudio • Taxas: 48000 Hz"));
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_mic_chooser")).isEmpty());

    // Clicking a row stores its id, makes it the controller's chosen device and closes the sheet.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("preferred_microphone_id")),
             QStringLiteral("mic-a"));
    QCOMPARE(controllerOf(stack)->chosenDevice()->id, QStringLiteral("mic-a"));
    QVERIFY(QTest::qWaitFor([&] { return tulvane::TulvaneOverlay::of(&stack.window).layers().isEmpty(); },
                            20000));
    // The confirmation uses the device's display name, "MIC-A", built by device() from its id.
    QCOMPARE(stack.notices(), QStringList {QStringLiteral("Microfone ativo: MIC-A")});
}

void TestComposerVoice::recordingWaveFillsWithTheSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qreal>("progress");
    // The rows expect the wave to fill by tenths of a 10 s cycle, never below 0.1: 0 s gives 0.1,
    // 3 s gives 0.3, 12 s gives 0.2.
    QTest::newRow("start") << 0 << 0.1;
    QTest::newRow("3 s") << 3 << 0.3;
    // At 10 s the cycle starts over, back at the 0.1 floor.
    QTest::newRow("10 s starts again") << 10 << 0.1;
    QTest::newRow("12 s") << 12 << 0.2;
    QTest::newRow("19 s") << 19 << 0.9;
}

void TestComposerVoice::recordingWaveFillsWithTheSeconds()
{
    QFETCH(int, seconds);
    QFETCH(qreal, progress);
    // A RecordingBar on its own, with no stack or controller: only setSeconds drives the wave.
    RecordingBar bar;
    bar.setSeconds(seconds);
    QCOMPARE(bar.waveProgress(), progress);
}

void TestComposerVoice::recordingScreenshot()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    // Taken at the 12th second, before the shortened tick moves on.
    QString saved;
    connect(controllerOf(stack), &VoiceClipController::changed, this, [&] {
        if (controllerOf(stack)->seconds() == 12 && saved.isEmpty())
            saved = ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_recording"));
    });
    QVERIFY(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 5000));
    // The clip is cancelled so that nothing is sent or left recording when the stack is destroyed.
    controllerOf(stack)->cancel();
}

void TestComposerVoice::useRealRecorder(ComposerStack &stack, const QString &folder)
{
    // Only the clip folder is set in the options; with no scripted recorder passed, this bar
    // records for real.
    ChatInputBar::Options options;
    options.timing.folder = folder;
    // Replacing stack.bar makes every later helper reach this bar; each caller does so before
    // signInAndOpen.
    stack.bar = new ChatInputBar(stack.cubit, *stack.preferences, std::move(options), &stack.window);
    stack.window.layout()->addWidget(stack.bar);
}

std::optional<QString> TestComposerVoice::addToneMicrophone()
{
    // The tone module may load before Qt's list of inputs shows it, so the wait below polls
    // QMediaDevices for up to 5 s.
    const std::optional<QString> tone = _pulse->addMicrophone(QStringLiteral("vesk_tone"), true);
    const bool listed
        = tone
        && QTest::qWaitFor(
              [] {
                  const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
                  return std::any_of(inputs.begin(), inputs.end(),
                                     [](const QAudioDevice &input) { return input.id() == "vesk_tone"; });
              },
              5000);
    // A module that loaded but never showed up in Qt's list is unloaded again, so no unused
    // microphone outlives this call.
    if (tone && !listed)
        _pulse->removeMicrophone(*tone);
    return listed ? tone : std::nullopt;
}

void TestComposerVoice::realClipThroughPulseAudio()
{
    if (!_pulse)
        QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
    ComposerStack stack;
    const QString folder = stack.dir.filePath(QStringLiteral("clips"));
    useRealRecorder(stack, folder);
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    // Two real seconds of audio, well past the 750 ms floor.
    QTest::qWait(2000);
    QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !clipsSent(stack).isEmpty(); }, 10000));
    // The fake stores an upload as "<count>_<name sent>".
    const QString stored = stack.server.files().lastStoredName();
    // Drops the fake's "<count>_" prefix to get back the name the client sent.
    const QString sentName = stored.section(QLatin1Char('_'), 1);
    QVERIFY2(sentName.startsWith(QLatin1String("ptt_")) && sentName.endsWith(QLatin1String(".m4a")),
             qPrintable(stored));

    // Exactly one clip may be in the folder: the one that was sent.
    const QStringList clips = QDir(folder).entryList({QStringLiteral("zorp_ptt_*.m4a")});
    QCOMPARE(clips.size(), 1);
    const QString path = QDir(folder).filePath(clips.first());
    // The stored upload matches the local file byte for byte in size, so the whole file was sent.
    QCOMPARE(stack.server.files().file(stored).size(), QFileInfo(path).size());
    const std::optional<AudioFileInfo> info = MediaFileProbe::audio(path);
    QVERIFY(info);
    // A single stream, and it is audio: a mono AAC clip with nothing else in its container.
    QCOMPARE(info->streamCount, 1);
    QCOMPARE(info->audioStreamCount, 1);
    QCOMPARE(info->codec, QStringLiteral("aac"));
    QCOMPARE(info->channels, 1);
    // More than a second long, since two seconds were recorded; the figure is printed when the
    // check fails.
    QVERIFY2(info->durationMs > 1000, qPrintable(QString::number(info->durationMs)));

    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    player.setSource(QUrl::fromLocalFile(path));
    player.play();
    // Playing the clip to its end shows a media player can decode it, not only the probe.
    QVERIFY(QTest::qWaitFor([&] { return player.mediaStatus() == QMediaPlayer::EndOfMedia; }, 15000));
    QCOMPARE(player.error(), QMediaPlayer::NoError);
}

void TestComposerVoice::realClipHoldsItsLength_data()
{
    QTest::addColumn<int>("heldMs");
    QTest::newRow("1.5 s") << 1500;
    QTest::newRow("3 s") << 3000;
}

void TestComposerVoice::realClipHoldsItsLength()
{
    QFETCH(int, heldMs);
    if (!_pulse)
        QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
    // The tone gives the recording a sound source; the preference below selects it by its id.
    const std::optional<QString> tone = addToneMicrophone();
    QVERIFY(tone);
    // Removes the tone microphone however the test ends, pass, fail or skip.
    const auto removeTone = qScopeGuard([&] { _pulse->removeMicrophone(*tone); });
    ComposerStack stack;
    stack.preferences->setValue(QStringLiteral("preferred_microphone_id"), QStringLiteral("vesk_tone"));
    const QString folder = stack.dir.filePath(QStringLiteral("clips"));
    useRealRecorder(stack, folder);
    QVERIFY(stack.signInAndOpen());
    // Timed from the bar's appearance to the send: on a loaded machine the wait may run longer than
    // asked, and the clip must hold what was actually recorded.
    QElapsedTimer held;
    connect(controllerOf(stack), &VoiceClipController::changed, this, [&] {
        // The timer starts at the first change that shows recording, when the bar appears, not at
        // the click.
        if (controllerOf(stack)->isRecording() && !held.isValid())
            held.start();
    });
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    QVERIFY(held.isValid());
    // Waits only for what is left: if 300 ms have passed when the bar is seen, a 1500 ms row waits
    // 1200 ms, never a negative time.
    QTest::qWait(int(std::max<qint64>(0, heldMs - held.elapsed())));
    // The time actually recorded, which may be longer than asked on a loaded machine.
    const qint64 recordedMs = held.elapsed();
    QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !clipsSent(stack).isEmpty(); }, 10000));
    const QStringList clips = QDir(folder).entryList({QStringLiteral("zorp_ptt_*.m4a")});
    QCOMPARE(clips.size(), 1);
    const std::optional<AudioFileInfo> info = MediaFileProbe::audio(QDir(folder).filePath(clips.first()));
    QVERIFY(info);
    const QString figures
        = QStringLiteral("a clip of %1 ms for %2 ms recorded").arg(info->durationMs).arg(recordedMs);
    qInfo("%s", qPrintable(figures));
    // A clip within 200 ms either side passes: 1600 ms recorded allows from 1400 to 1800 ms.
    QVERIFY2(qAbs(info->durationMs - recordedMs) <= 200, qPrintable(figures));
}

void TestComposerVoice::clipOnAFullDisk_data()
{
    QTest::addColumn<bool>("fullAtStart");
    QTest::newRow("full before the click") << true;
    QTest::newRow("full while Ana speaks") << false;
}

void TestComposerVoice::clipOnAFullDisk()
{
    QFETCH(bool, fullAtStart);
    if (!_pulse)
        QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
    // A 64 KiB file system, small enough to fill before a clip can be written.
    testsupport::SmallFileSystem disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("a disk that fills is a small tmpfs, which only root can mount");
    // A tone: two seconds of it take more than the room left in the clip's first page.
    const std::optional<QString> tone = addToneMicrophone();
    QVERIFY(tone);
    // Removes the tone microphone however the test ends, including the skips below it.
    const auto removeTone = qScopeGuard([&] { _pulse->removeMicrophone(*tone); });
    ComposerStack stack;
    stack.preferences->setValue(QStringLiteral("preferred_microphone_id"), QStringLiteral("vesk_tone"));
    useRealRecorder(stack, disk.path());
    QVERIFY(stack.signInAndOpen());
    // In the first row the disk is full before the click, so the start itself must fail on it.
    if (fullAtStart)
        QVERIFY(disk.fill());
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    if (!fullAtStart) {
        QVERIFY(waitRecording(stack));
        // In the second row the disk fills after the recording is up, and the send after two
        // seconds finds the write failed.
        QVERIFY(disk.fill());
        QTest::qWait(2000);
        QTest::mouseClick(stack.bar->audioInput()->recordingBar()->sendButton(), Qt::LeftButton);
    }
    // The disk is named, not the microphone, and no piece of a clip stays on it.
    QTRY_COMPARE_WITH_TIMEOUT(stack.notices(),
                              QStringList {QStringLiteral("Sem espaço em disco: o áudio não foi gravado.")},
                              10000);
    // In both rows the controller is neither recording nor starting and the bar is gone.
    QVERIFY(!controllerOf(stack)->isRecording());
    QVERIFY(!controllerOf(stack)->isStarting());
    QVERIFY(!stack.state().isRecordingPtt);
    QVERIFY(stack.settle());
    QVERIFY(clipsSent(stack).isEmpty());
    // Hidden files are listed too, so a temporary clip file would show up; only the filler that
    // fills the disk may remain.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral(".filler")});
}

void TestComposerVoice::clipGoesToNoOtherConversation_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("another conversation opened") << false;
    QTest::newRow("the conversation deleted") << true;
}

// A clip being recorded in #engenharia is dropped when the user is taken to another conversation: it
// is never sent there.
void TestComposerVoice::clipGoesToNoOtherConversation()
{
    QFETCH(bool, deleted);
    ComposerStack stack;
    // Opens #engenharia, so both rows must end up somewhere else.
    QVERIFY(stack.signInAndOpen(QStringLiteral("chan-engenharia")));
    stack.recorder->devices = {device(QStringLiteral("mic-a"))};
    QTest::mouseClick(micOf(stack), Qt::LeftButton);
    QVERIFY(waitRecording(stack));
    // The deletion arrives as a server frame and takes the user to #geral, like the explicit
    // switch in the other row.
    if (deleted)
        QVERIFY(stack.deliver(
            {testing::frame(QStringLiteral("channel_deleted"),
                            QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("chan-engenharia")}},
                            QStringLiteral("chan-engenharia"))}));
    else
        stack.cubit.selectChannel(QStringLiteral("chan-geral"));
    // Both rows land on #geral, so the check below covers the clip not being sent into the
    // conversation now open.
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-geral"));
    // The recorder is stopped once as soon as the conversation changes, without any click on the
    // bar.
    QVERIFY(QTest::qWaitFor([&] { return stack.recorder->stops() == 1; }, 5000));
    QVERIFY(!stack.bar->audioInput()->controller()->isRecording());
    QVERIFY(!stack.state().isRecordingPtt);
    QVERIFY(stack.settle());
    QVERIFY(clipsSent(stack).isEmpty());
    // The dropped clip's file is deleted, as with a cancel.
    QVERIFY(!QFileInfo::exists(stack.recorder->starts().last().path));
}

QTEST_MAIN(TestComposerVoice)
#include "tst_composer_voice.moc"
