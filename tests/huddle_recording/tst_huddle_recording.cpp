// Guards huddle recordings: a WAV whose header tells the truth, only this client's own audio (silence
// while muted) uploaded once for minutes with the token it was recorded under, the microphone opened by
// a recording made alone and shared with a call that starts during it, a recording that holds as much
// audio as it lasted, no upload of a recording without audio, refusals shown, a recording that runs
// until its recorder stops it or leaves whatever its connection does, an upload kept until the service
// accepts it, and the server's recording state followed only when well formed and of this huddle.
#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "fakes/fake_chat_files.h"
#include "fakes/fake_chat_server.h"
#include "fakes/log_capture.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/task_wait.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_call_controller.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/huddle_recording_controller.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/sentinel_barrier.h"
#include "support/small_file_system.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <tuple>
#include <vector>

using namespace vesk;
using vesk::fakes::FakeChatServer;
using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::frame;
using vesk::testing::listening;

namespace {

// Huddle room that every single-client scenario joins; frames sent to it reach the client's state
// for that room.
const QString room = QStringLiteral("hud-sala-geral");
// HTTP path of minutes uploads; requests to it counted on the fake server are the uploads made.
const QString minutesPath = QStringLiteral("/api/huddle/meeting_minutes");

// File contents, or an empty array when it cannot be opened, so a missing file shows up as a wrong
// size in the comparisons.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a little-endian 32-bit value, the byte order of WAV header fields, at a byte offset.
quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The loudest 16-bit sample of PCM data.
int peakOf(const QByteArray &pcm)
{
    // Steps two bytes at a time; a trailing odd byte is ignored, and abs on int lets -32768 count
    // as 32768.
    int peak = 0;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(pcm.constData() + at))));
    return peak;
}

// How long `pcm` (48 kHz) plays a tone: the 10 ms stretches whose peak is over a quarter of full scale.
qint64 toneMsOf(const QByteArray &pcm)
{
    // 480 samples of two bytes: 10 ms at 48 kHz mono. A 1.5 s recording is 144000 bytes, 150
    // stretches, so at most 1500 ms of tone; a trailing partial stretch is not counted, and 8192
    // is a quarter of 32768.
    constexpr qsizetype stretch = 480 * 2;
    qint64 ms = 0;
    for (qsizetype at = 0; at + stretch <= pcm.size(); at += stretch) {
        if (peakOf(pcm.mid(at, stretch)) > 8192)
            ms += 10;
    }
    return ms;
}

// `data` is the first chunks of `chunks` (spied signal arguments), whole and in order.
bool isLeadOf(const QByteArray &data, const QList<QList<QVariant>> &chunks)
{
    // Chunk payloads are joined until they are at least as long as `data`; equality then holds
    // only if `data` ends on a chunk boundary. With chunks "ab", "cd", "ef", "abcd" passes and
    // "abc" fails; empty `data` always fails.
    QByteArray lead;
    for (qsizetype i = 0; i < chunks.size() && lead.size() < data.size(); ++i)
        lead += chunks.at(i).first().toByteArray();
    return !data.isEmpty() && lead == data;
}

QString huddleUpdate(const QJsonArray &users)
{
    // The same list goes in both user fields; use_sfu false keeps a two-person huddle on a direct
    // connection, and the frame is addressed to the room.
    return frame(QStringLiteral("huddle_update"),
                 QJsonObject {{QStringLiteral("huddle_id"), room},
                              {QStringLiteral("users"), users},
                              {QStringLiteral("user_ids"), users},
                              {QStringLiteral("use_sfu"), false}},
                 room);
}

// Ana's main window against the chat fake, signed in, her recordings in a folder of the test's (or in
// `recordingsDir`).
struct Stack
{
    // Both clocks return `now`, so a test moves time by changing that field; recordings go to the
    // temporary directory unless a path is given, and unsent uploads to its "unsent" subfolder.
    // The cubit is declared after every member it uses, so they are built first.
    explicit Stack(const QString &recordingsDir = {})
        : cubit(auth, call, client, *preferences,
                ChatCubit::Options {.clock = [this] { return now; },
                                    .steadyClock = [this] { return now; },
                                    .http = &http,
                                    .chatServer = serverUrl,
                                    .session = session(),
                                    .recordingsDir = recordingsDir.isEmpty() ? dir.path() : recordingsDir,
                                    .unsentMinutesDir = dir.filePath(QStringLiteral("unsent"))})
    { }

    // A sentinel round trip: once it returns, everything the server sent earlier has been handled
    // by the client.
    bool settle() { return testsupport::settleThroughSentinel(client, server); }
    bool signIn()
    {
        // Handing over a user session makes the client connect; success needs a connection within
        // 5 s and a settled line.
        cubit.syncUserSession(anaAtAcme());
        return QTest::qWaitFor([&] { return client.isConnected(); }, 5000) && settle();
    }
    SecureSessionStorage session() const
    {
        // A new storage object on the same file each call; the shared protector lets these objects
        // read each other's data.
        return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    }
    const ChatState &state() const { return cubit.state(); }
    QList<QJsonObject> sent(const QString &type) const { return server.receivedOfType(type); }
    // The server got `count` frames of `type` and its answers to them have reached the controller.
    bool answered(const QString &type, int count = 1)
    {
        // Counts frames of `type` the fake received, then settles so the server's replies have
        // also been handled.
        return QTest::qWaitFor([&] { return sent(type).size() >= count; }, 5000) && settle();
    }
    // Signed in, in the huddle room and recording, its recorder fed.
    bool recordingInTheRoom()
    {
        // The room is joined before the recording is started; a start with no huddle does nothing,
        // as nothingWithoutAHuddle shows.
        if (!signIn())
            return false;
        cubit.toggleHuddle(room);
        cubit.startHuddleRecording();
        return recordingHeard();
    }
    // This client's recording runs and has taken `count` more chunks of the microphone.
    bool recordingHeard(int count = 1)
    {
        // The target is counted from when the recording shows as on, so only chunks after that
        // point count; the spy also counts chunks a test emits itself.
        if (!QTest::qWaitFor([&] { return cubit.recording().isRecordingHere(); }, 5000))
            return false;
        const qsizetype target = chunks.count() + count;
        return QTest::qWaitFor([&] { return chunks.count() >= target; }, 5000);
    }
    // After a barrier on the HTTP path an upload would take.
    bool nothingUploaded()
    {
        // The HTTP flush means an upload already in flight would have landed before the path is
        // checked.
        return testsupport::flushHttpThrough(http, server.http())
            && server.http().requestsTo(minutesPath).isEmpty();
    }
    QStringList recordings() const
    {
        // Only huddle_*.wav files at the top of the folder, sorted by name; files moved to
        // "unsent" are not listed here.
        return QDir(dir.path()).entryList({QStringLiteral("huddle_*.wav")}, QDir::Files, QDir::Name);
    }
    // The recordings waiting for the minutes service.
    QStringList unsent() const
    {
        return QDir(dir.filePath(QStringLiteral("unsent")))
            .entryList({QStringLiteral("huddle_*.wav")}, QDir::Files, QDir::Name);
    }
    // Waits for the next minutes upload to end (it may have ended already); its status.
    int waitUpload()
    {
        // Emissions already recorded are used before waiting, so an upload that ended earlier is
        // not missed; -1 after 8 s with none.
        if (uploads.isEmpty() && !uploads.wait(8000))
            return -1;
        // Taking the first emission makes successive calls see successive uploads.
        return uploads.takeFirst().first().toInt();
    }
    // The fields of the last minutes upload, the audio part by its file name.
    QHash<QString, QByteArray> lastUpload()
    {
        // Each form field holds its raw bytes, except audio, which is "fileName:bytes"; empty when
        // no upload was made.
        QHash<QString, QByteArray> fields;
        const auto requests = server.http().requestsTo(minutesPath);
        if (requests.isEmpty())
            return fields;
        const auto &request = requests.last();
        fields.insert(QStringLiteral("X-Auth-Token"), request.header("X-Auth-Token"));
        for (const fakes::FormPart &part :
             fakes::FakeChatFiles::parseForm(request.header("Content-Type"), request.body))
            fields.insert(part.name,
                          part.name == QLatin1String("audio") ? part.fileName.toUtf8() + ':' + part.data
                                                              : part.data);
        return fields;
    }

    FakeChatServer server;
    // The fake server is built first and listens on the URL that every client member below uses.
    QUrl serverUrl = listening(server);
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {serverUrl}};
    AuthRepositoryImpl auth {http, session(), serverUrl, serverUrl};
    // A call bridge backed by a fake engine rather than real media.
    CallBridge bridge {testing::fakeEngineOptions()};
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    // The token provider always yields the same token, whatever the session file holds.
    ZorpServerClient client {[] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl,
                             testing::quickTiming()};
    // Fixed starting time in milliseconds; recordings started now are named after it.
    qint64 now = 1'700'000'000'000;
    ChatCubit cubit;
    // Records each minutes upload's status as it finishes; read through waitUpload.
    QSignalSpy uploads {&cubit.recording(), &HuddleRecordingController::minutesUploadFinished};
    // Every microphone chunk the call cubit emits, from the device or from a test's own Q_EMIT.
    QSignalSpy chunks {&call, &CallCubit::onMicPcmChunk};
};

// The demo service's people, each signed in on a main window of their own, in order; none when one of
// them cannot sign in.
std::vector<std::unique_ptr<testing::DemoClient>> signedIn(fakes::DemoService &service,
                                                           const QStringList &emails)
{
    std::vector<std::unique_ptr<testing::DemoClient>> people;
    for (const QString &email : emails) {
        people.push_back(
            std::make_unique<testing::DemoClient>(service.chat().baseUrl(), service.account().baseUrl()));
        if (!people.back()->signIn(email))
            return {};
    }
    return people;
}

// Starts the recording and times it from the moment it shows as on (invalid if it never does): on a
// loaded machine the wait may run longer than asked, and the recording must hold what was recorded.
QElapsedTimer startRecordingTimed(Stack &stack)
{
    // Starts on the first change that shows the recording on; later changes leave it alone.
    QElapsedTimer held;
    // Context object for the connection: it is destroyed on return, which disconnects the lambda
    // before the locals it captures go away.
    QObject watching;
    QObject::connect(&stack.cubit, &ChatCubit::changed, &watching, [&] {
        if (stack.state().isHuddleRecording && !held.isValid())
            held.start();
    });
    stack.cubit.startHuddleRecording();
    // Uses qWaitFor's default timeout; an invalid timer tells the caller the recording never
    // showed.
    if (!QTest::qWaitFor([&] { return held.isValid(); }))
        return {};
    return held;
}

} // namespace

class TestHuddleRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void recorder_data();
    void recorder();
    void restartFinishesTheOpenFile();
    void recorderKeepsWhatTheDiskTook();
    void nothingWithoutAHuddle();
    void scopes_data();
    void scopes();
    void uploadOfOwnRecording();
    void refusals_data();
    void refusals();
    void denialAnsweringNoStartIsIgnored_data();
    void denialAnsweringNoStartIsIgnored();
    void stateEventsLeaveTheOwnRecorder_data();
    void stateEventsLeaveTheOwnRecorder();
    void stateOfAnotherHuddleShowsNothing();
    void signOutUploadsWithTheTokenItHad();
    void refusedUploadIsKeptAndSentAgain_data();
    void refusedUploadIsKeptAndSentAgain();
    void noMicrophoneNoRecording_data();
    void noMicrophoneNoRecording();
    void recordingAloneOpensTheMicrophone_data();
    void recordingAloneOpensTheMicrophone();
    void recordingHoldsItsLength_data();
    void recordingHoldsItsLength();
    void callJoinsTheRecordingsCapture_data();
    void callJoinsTheRecordingsCapture();
    void twoHuddlesRecordApart_data();
    void twoHuddlesRecordApart();
    void stopWhileAwayReachesEveryone_data();
    void stopWhileAwayReachesEveryone();
    void recordingOutlivesAServerThatForgetsTheRoom_data();
    void recordingOutlivesAServerThatForgetsTheRoom();
    void recordingNotTakenBackEndsKept();
    void malformedRecordingFlag_data();
    void malformedRecordingFlag();
    void fullDisk_data();
    void fullDisk();

private:
    // Adds a microphone playing a tone, makes it the stack's chosen one (the system's default stays
    // silent), signs in and joins the huddle; the tone's module, to remove, or nothing when any of it
    // failed.
    std::optional<QString> joinWithToneMicrophone(Stack &stack)
    {
        // On failure nothing has been added, so nothing needs removing.
        const std::optional<QString> tone = _pulse.addMicrophone(QStringLiteral("vesk_tone"), true);
        if (!tone)
            return std::nullopt;
        std::optional<AudioInputDevice> chosen;
        // The new device may take a moment to appear in the list; its id is matched by the module
        // name.
        const bool listed = QTest::qWaitFor(
            [&] {
                for (const AudioInputDevice &device : stack.call.listInputDevices()) {
                    if (device.id.contains(QStringLiteral("vesk_tone")))
                        chosen = device;
                }
                return chosen.has_value();
            },
            5000);
        if (listed) {
            // Chosen before signing in, so the call opens this device and not the silent default.
            stack.preferences->setValue(QStringLiteral("preferred_microphone_id"), chosen->id);
            if (stack.signIn()) {
                stack.cubit.toggleHuddle(room);
                if (stack.answered(QStringLiteral("huddle_join")))
                    return tone;
            }
        }
        // Any later step failing removes the microphone again before reporting failure.
        _pulse.removeMicrophone(*tone);
        return std::nullopt;
    }
    // The audio server holds no recording stream: every microphone is closed.
    bool microphoneClosed()
    {
        // captureStreams() returns an optional count; comparing it with 0 fails while the server
        // cannot give one.
        return QTest::qWaitFor([this] { return _pulse.captureStreams() == 0; }, 5000);
    }

    vesk::fakes::PrivatePulseAudio _pulse;
    // Holds why the private audio server failed to start; empty when it runs.
    QString _noPulse;
};

// Started once before any test; the return value is not checked here because a failure is left in
// _noPulse for init() to act on.
void TestHuddleRecording::initTestCase()
{
    // Before anything opens Qt's audio: the process then only ever sees this server.
    (void)_pulse.start(&_noPulse);
}

// Runs before every test: without the private server, only the tests that never open a microphone
// go ahead, the rest are skipped with the reason.
void TestHuddleRecording::init()
{
    // A recording opens the microphone; only the recorder's own cases and the no-huddle one need none.
    static const QStringList withoutAudio {
        QStringLiteral("recorder"), QStringLiteral("restartFinishesTheOpenFile"),
        QStringLiteral("recorderKeepsWhatTheDiskTook"), QStringLiteral("nothingWithoutAHuddle")};
    if (!_noPulse.isEmpty() && !withoutAudio.contains(QLatin1String(QTest::currentTestFunction())))
        QSKIP(qPrintable(QStringLiteral("no private audio server: ") + _noPulse));
}

void TestHuddleRecording::recorder_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("afterStop");
    QTest::addColumn<quint32>("dataBytes");
    // With no chunk the file is the header alone.
    QTest::newRow("no chunk") << QList<QByteArray> {} << QList<QByteArray> {} << quint32(0);
    // One second is 96000 bytes: 48000 samples of two bytes.
    QTest::newRow("one second") << QList<QByteArray> {QByteArray(96000, '\x11')} << QList<QByteArray> {}
                                << quint32(96000);
    // Empty chunks add nothing: only the 10 bytes count.
    QTest::newRow("empty chunks change nothing")
        << QList<QByteArray> {QByteArray(), QByteArray(10, 'a'), QByteArray()} << QList<QByteArray> {}
        << quint32(10);
    // Chunks given after stop are not written.
    QTest::newRow("chunks after stop are ignored")
        << QList<QByteArray> {QByteArray(4, 'a')} << QList<QByteArray> {QByteArray(4, 'b')} << quint32(4);
}

void TestHuddleRecording::recorder()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, afterStop);
    QFETCH(quint32, dataBytes);
    QTemporaryDir dir;
    // The recorder writes into the given folder and names files from the clock, fixed here at
    // 1234.
    HuddleAudioRecorder recorder({dir.path(), [] { return qint64(1234); }});
    // Stopping a recorder that never started gives no path.
    QVERIFY(!recorder.stop());
    recorder.start();
    QVERIFY(recorder.isRecording());
    for (const QByteArray &chunk : chunks)
        recorder.addChunk(chunk);
    const std::optional<QString> path = recorder.stop();
    QVERIFY(path);
    // The file is named after the start time from the clock.
    QCOMPARE(*path, dir.filePath(QStringLiteral("huddle_1234.wav")));
    for (const QByteArray &chunk : afterStop)
        recorder.addChunk(chunk);
    // A second stop gives no path.
    QVERIFY(!recorder.stop());

    const QByteArray file = readAll(*path);
    // The file is the header plus exactly the data written.
    QCOMPARE(file.size(), qsizetype(44 + dataBytes));
    QCOMPARE(file.left(4), QByteArray("RIFF"));
    // The RIFF size counts everything after its own field: data plus 36 header bytes, e.g. 96000
    // gives 96036.
    QCOMPARE(le32(file, 4), dataBytes + 36);
    QCOMPARE(file.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(le32(file, 24), quint32(48000));
    // A byte rate of twice the 48000 sample rate means two bytes per frame: one 16-bit channel.
    QCOMPARE(le32(file, 28), quint32(96000));
    QCOMPARE(file.mid(36, 4), QByteArray("data"));
    QCOMPARE(le32(file, 40), dataBytes);
    // The data section is the chunks joined in order, with nothing in between.
    QCOMPARE(file.mid(44), chunks.join());
    // 0600: the owner reads and writes, nobody else anything.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // All nine permission bits are masked, so only the owner's read and write may remain.
    QCOMPARE(QFile::permissions(*path) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    // The start time is still readable after the stop.
    QCOMPARE(recorder.startedAtMs(), std::optional<qint64>(1234));
}

void TestHuddleRecording::restartFinishesTheOpenFile()
{
    QTemporaryDir dir;
    // The clock never moves, so both starts happen at the same millisecond, 77.
    HuddleAudioRecorder recorder({dir.path(), [] { return qint64(77); }});
    recorder.start();
    recorder.addChunk("first");
    // A second start in the same millisecond keeps the first file, finished.
    recorder.start();
    // Goes to the second file only.
    recorder.addChunk("second!");
    const std::optional<QString> second = recorder.stop();
    QVERIFY(second);
    const QByteArray first = readAll(dir.filePath(QStringLiteral("huddle_77.wav")));
    // The first file was finished with a header that counts its 5 bytes.
    QCOMPARE(le32(first, 40), quint32(5));
    QCOMPARE(first.mid(44), QByteArray("first"));
    // The name taken at 77 is bumped by one so the first file is not overwritten.
    QCOMPARE(*second, dir.filePath(QStringLiteral("huddle_78.wav")));
    QCOMPARE(readAll(*second).mid(44), QByteArray("second!"));
}

void TestHuddleRecording::recorderKeepsWhatTheDiskTook()
{
    // A 64 KiB tmpfs; mounting it needs root, so elsewhere the test is skipped.
    testsupport::SmallFileSystem disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("a disk that fills is a small tmpfs, which only root can mount");
    fakes::LogCapture log;
    HuddleAudioRecorder recorder({disk.path(), [] { return qint64(99); }});
    QVERIFY(recorder.start());
    // Four seconds of 40 ms chunks, far more than the disk holds.
    QByteArray given;
    for (int i = 0; i < 100; ++i) {
        // 100 chunks of 3840 bytes, each filled with its own byte value from 1 to 100, make 384000
        // bytes, about six times the disk, and show any chunk out of place.
        const QByteArray chunk(3840, char(i + 1));
        recorder.addChunk(chunk);
        given += chunk;
    }
    // The failure is kept on the recorder and marked as lack of space.
    QVERIFY(recorder.writeFailure());
    QVERIFY(recorder.writeFailure()->outOfSpace);
    // The failure is logged once, not once per chunk that followed it.
    QCOMPARE(log.count(QStringLiteral("Failed to write audio")), 1);

    // Finished in place: a header that tells the truth over all that reached the disk.
    const std::optional<QString> path = recorder.stop();
    QVERIFY(path);
    const QByteArray file = readAll(*path);
    // The data size is taken from what is actually on disk.
    const auto kept = quint32(file.size() - HuddleAudioRecorder::kHeaderSize);
    QCOMPARE(le32(file, 4), kept + 36);
    QCOMPARE(le32(file, 40), kept);
    // The data on disk is an unbroken prefix of what was given.
    QCOMPARE(file.mid(HuddleAudioRecorder::kHeaderSize), given.left(kept));
    // At most one chunk's worth of space was left unused: more than the disk size minus the header
    // minus 3840 bytes was written.
    QVERIFY2(kept > 64 * 1024 - HuddleAudioRecorder::kHeaderSize - 3840, qPrintable(QString::number(kept)));
}

void TestHuddleRecording::nothingWithoutAHuddle()
{
    // Signed in but in no huddle.
    Stack stack;
    QVERIFY(stack.signIn());
    const ChatState before = stack.state();
    // All three ways of recording are tried.
    stack.cubit.toggleHuddleRecording();
    stack.cubit.startHuddleRecording();
    stack.cubit.stopHuddleRecording();
    QVERIFY(stack.settle());
    // None of them changes the state, sends a frame or writes a file.
    QCOMPARE(stack.state(), before);
    QVERIFY(stack.sent(QStringLiteral("huddle_record_start")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
    QVERIFY(stack.recordings().isEmpty());
}

void TestHuddleRecording::scopes_data()
{
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("scope");
    // A personal workspace's scope is "personal:" followed by the user's email; a company
    // workspace's scope is its own id.
    QTest::newRow("personal") << QStringLiteral("ws-personal") << QStringLiteral("personal:") + ana.email;
    QTest::newRow("corporate") << QStringLiteral("corp-acme") << QStringLiteral("corp-acme");
}

void TestHuddleRecording::scopes()
{
    QFETCH(QString, workspace);
    QFETCH(QString, scope);
    Stack stack;
    QVERIFY(stack.signIn());
    // Chosen before joining, so the start frame carries this workspace's scope.
    stack.cubit.selectWorkspace(workspace);
    stack.cubit.toggleHuddle(room);
    // Toggling while not recording starts a recording.
    stack.cubit.toggleHuddleRecording();
    // The recording runs and the microphone feeds it before the start frame is checked.
    QVERIFY(stack.recordingHeard());
    QVERIFY(stack.answered(QStringLiteral("huddle_record_start")));
    const QJsonObject start = stack.sent(QStringLiteral("huddle_record_start")).last();
    QCOMPARE(start.value("channel_id").toString(), room);
    QCOMPARE(start.value("payload").toObject().value("workspace_scope").toString(), scope);
    QVERIFY(stack.state().isHuddleRecording);
    // The server's state names who records.
    QCOMPARE(stack.state().huddleRecordedBy, std::optional<QString>(ana.name));
    // Toggling again stops it; the upload is accepted with status 202.
    stack.cubit.toggleHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    QVERIFY(stack.answered(QStringLiteral("huddle_record_stop")));
    // The same scope goes in the upload's form and in the stop frame's payload.
    QCOMPARE(stack.lastUpload().value(QStringLiteral("scope")), scope.toUtf8());
    QCOMPARE(stack.sent(QStringLiteral("huddle_record_stop"))
                 .last()
                 .value("payload")
                 .toObject()
                 .value("workspace_scope")
                 .toString(),
             scope);
    QVERIFY(!stack.state().isHuddleRecording);
    // After the stop nobody is named as recording.
    QVERIFY(!stack.state().huddleRecordedBy);
}

void TestHuddleRecording::uploadOfOwnRecording()
{
    Stack stack;
    QVERIFY(stack.signIn());
    // Nobody is listed in the room: the upload names the user.
    stack.server.setSendsHuddleUpdates(false);
    stack.cubit.toggleHuddle(room);
    stack.cubit.startHuddleRecording();
    QVERIFY(stack.recordingHeard());
    // Ana speaks, mutes, and the muted chunk is kept as silence of the same length.
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("voz1"));
    stack.call.toggleMic();
    // Given while muted: these 7 bytes must reach the file as 7 zero bytes.
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("segredo"));
    stack.call.toggleMic();
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("voz2"));
    // 59.9 s later by the stack's clock; the duration field carries whole seconds, so "59".
    stack.now += 59'900;
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);

    const QHash<QString, QByteArray> upload = stack.lastUpload();
    QCOMPARE(upload.value(QStringLiteral("X-Auth-Token")), QByteArray("tok-ana"));
    QCOMPARE(upload.value(QStringLiteral("channel_id")), room.toUtf8());
    QCOMPARE(QJsonDocument::fromJson(upload.value(QStringLiteral("participants"))).array(),
             QJsonArray {ana.name});
    QCOMPARE(upload.value(QStringLiteral("duration")), QByteArray("59"));
    const QByteArray audio = upload.value(QStringLiteral("audio"));
    // The file name carries the start time, before the clock was moved.
    QVERIFY(audio.startsWith(QStringLiteral("huddle_%1.wav:").arg(stack.now - 59'900).toUtf8()));
    // endsWith because real microphone chunks may come before the ones fed here: 4 bytes, 7 zeros,
    // 4 bytes.
    QVERIFY(audio.endsWith(QByteArray(QByteArray("voz1") + QByteArray(7, '\0') + QByteArray("voz2"))));

    // The minutes arrive later in the channel.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<MessageEntity> messages = stack.state().messagesByChannel.value(room).toList();
            return !messages.isEmpty() && messages.last().type == MessageType::meetingMinutes;
        },
        5000));
}

void TestHuddleRecording::refusals_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with a reason") << QStringLiteral("Só admins gravam.")
                                   << QStringLiteral("Só admins gravam.");
    // A refusal without a reason shows a default message.
    QTest::newRow("without") << QString() << QStringLiteral("Permissão de gravação negada.");
}

void TestHuddleRecording::refusals()
{
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    Stack stack;
    QVERIFY(stack.signIn());
    stack.server.setDeniesRecording(true, reason);
    stack.cubit.toggleHuddle(room);
    // The trigger count goes up once per notice, so a notice is seen even if its text equals the
    // previous one.
    const int errors = stack.state().messageActionErrorTriggerCount;
    fakes::LogCapture log;
    stack.cubit.startHuddleRecording();
    QVERIFY(
        QTest::qWaitFor([&] { return stack.state().messageActionErrorTriggerCount == errors + 1; }, 5000));
    // The recording did start locally before the server refused it.
    QVERIFY(log.contains(QStringLiteral("Started recording to")));
    QCOMPARE(stack.state().messageActionErrorMessage, std::optional<QString>(shown));
    QVERIFY(!stack.state().isHuddleRecording);
    QVERIFY(!stack.state().huddleRecordedBy);
    // The refused recording is neither kept nor fed.
    QVERIFY(!stack.cubit.recording().isRecordingHere());
    // The refused recording's file is removed, not kept.
    QVERIFY(stack.recordings().isEmpty());
    // A chunk arriving after the refusal must not bring a file back.
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("depois"));
    QVERIFY(stack.recordings().isEmpty());
    // Nothing else needs the microphone, so it is closed.
    QVERIFY(microphoneClosed());
}

void TestHuddleRecording::denialAnsweringNoStartIsIgnored_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("while the server records us") << true;
    QTest::newRow("with no recording") << false;
}

// A denial frame that does not answer a pending start is ignored, whether or not a recording runs.
void TestHuddleRecording::denialAnsweringNoStartIsIgnored()
{
    QFETCH(bool, recording);
    Stack stack;
    QVERIFY(stack.signIn());
    stack.cubit.toggleHuddle(room);
    if (recording) {
        stack.cubit.startHuddleRecording();
        QVERIFY(stack.recordingHeard());
        QVERIFY(stack.answered(QStringLiteral("huddle_record_start")));
        // The server has taken the start and names the user.
        QCOMPARE(stack.server.recordingIn(room), ana.name);
        // Fed before the denial so the upload can show both sides of it.
        Q_EMIT stack.call.onMicPcmChunk(QByteArray("antes"));
    }
    const int errors = stack.state().messageActionErrorTriggerCount;
    fakes::LogCapture log;
    stack.server.sendToAll(
        frame(QStringLiteral("huddle_record_denied"),
              QJsonObject {{QStringLiteral("reason"), QStringLiteral("Só admins gravam.")}}, room));
    QVERIFY(stack.settle());
    // No notice is raised and the recording state is unchanged.
    QCOMPARE(stack.state().messageActionErrorTriggerCount, errors);
    QCOMPARE(stack.state().isHuddleRecording, recording);
    QCOMPARE(stack.cubit.recording().isRecordingHere(), recording);
    QVERIFY(log.contains(QStringLiteral("recording denial ignored")));
    // Without a recording there is nothing to upload.
    if (!recording)
        return;
    // The recording goes on whole and is uploaded at its stop.
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("depois"));
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    // Both chunks are in the file, in the order they were given.
    QVERIFY(audio.indexOf("antes") >= 0);
    QVERIFY(audio.indexOf("depois") > audio.indexOf("antes"));
}

void TestHuddleRecording::stateEventsLeaveTheOwnRecorder_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("\"not recording\" of this huddle") << room;
    QTest::newRow("\"not recording\" of another huddle") << QStringLiteral("hud-daily");
    QTest::newRow("\"not recording\" naming no huddle") << QString();
}

void TestHuddleRecording::stateEventsLeaveTheOwnRecorder()
{
    QFETCH(QString, channel);
    Stack stack;
    QVERIFY(stack.recordingInTheRoom());
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("antes"));
    QVERIFY(stack.answered(QStringLiteral("huddle_record_start")));
    // A bare "not recording" state; channel_id is added only for the rows that name one.
    QJsonObject state {{QStringLiteral("is_recording"), false}};
    if (!channel.isEmpty())
        state.insert(QStringLiteral("channel_id"), channel);
    // Sent as from the other account, to everyone.
    stack.server.sendToAll(frame(QStringLiteral("huddle_recording_state"), state, channel, bia.userId));
    QVERIFY(stack.settle());
    // Only Ana's own stop or leaving ends her recording; her huddle goes on showing it.
    QVERIFY(stack.cubit.recording().isRecordingHere());
    QVERIFY(stack.state().isHuddleRecording);
    QCOMPARE(stack.state().huddleRecordedBy, std::optional<QString>(ana.name));
    // No upload was started by the frame.
    QVERIFY(stack.nothingUploaded());
    QVERIFY(stack.recordingHeard());
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("depois"));
    // Leaving the huddle stops the recording: one upload and one stop frame.
    stack.cubit.leaveHuddle();
    QCOMPARE(stack.waitUpload(), 202);
    QCOMPARE(stack.server.http().requestsTo(minutesPath).size(), 1);
    QCOMPARE(stack.sent(QStringLiteral("huddle_record_stop")).size(), 1);
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    QVERIFY(audio.indexOf("antes") >= 0);
    QVERIFY(audio.indexOf("depois") > audio.indexOf("antes"));
    QVERIFY(!stack.state().isHuddleRecording);
}

void TestHuddleRecording::stateOfAnotherHuddleShowsNothing()
{
    Stack stack;
    QVERIFY(stack.signIn());
    // Sends a recording state for `channel` as from the other account, naming it as the recorder,
    // then settles.
    const auto recordingIn = [&stack](const QString &channel, bool recording) {
        stack.server.sendToAll(frame(QStringLiteral("huddle_recording_state"),
                                     QJsonObject {{QStringLiteral("is_recording"), recording},
                                                  {QStringLiteral("recorded_by"), bia.name},
                                                  {QStringLiteral("channel_id"), channel}},
                                     channel, bia.userId));
        return stack.settle();
    };
    // Outside every huddle nothing is recorded here.
    QVERIFY(recordingIn(room, true));
    QVERIFY(!stack.state().isHuddleRecording);
    stack.cubit.toggleHuddle(room);
    // In the room now, but the state names another huddle: still nothing shown.
    QVERIFY(recordingIn(QStringLiteral("hud-daily"), true));
    QVERIFY(!stack.state().isHuddleRecording);
    QVERIFY(!stack.state().huddleRecordedBy);
    // This huddle's recording shows, by another participant, and another huddle's end leaves it.
    QVERIFY(recordingIn(room, true));
    QVERIFY(stack.state().isHuddleRecording);
    QCOMPARE(stack.state().huddleRecordedBy, std::optional<QString>(bia.name));
    // Another huddle's end does not clear this huddle's display.
    QVERIFY(recordingIn(QStringLiteral("hud-daily"), false));
    QVERIFY(stack.state().isHuddleRecording);
    // Someone else's recording is shown here, but this client does not record.
    QVERIFY(!stack.cubit.recording().isRecordingHere());
    // Leaving takes the recording off the screen and stops nobody's.
    stack.cubit.leaveHuddle();
    QVERIFY(stack.settle());
    QVERIFY(!stack.state().isHuddleRecording);
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
}

void TestHuddleRecording::signOutUploadsWithTheTokenItHad()
{
    Stack stack;
    QVERIFY(stack.recordingInTheRoom());
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("tchau"));
    // Sign-out clears the session file before the controller hears of it.
    QVERIFY(fakes::waitTask(stack.session().clearSession()));
    stack.cubit.resetSession();
    // The upload still carries the token the recording was made under.
    QCOMPARE(stack.waitUpload(), 202);
    QCOMPARE(stack.lastUpload().value(QStringLiteral("X-Auth-Token")), QByteArray("tok-ana"));
    QCOMPARE(stack.sent(QStringLiteral("huddle_record_stop")).size(), 1);
    // Sign-out also sends the recording's stop and leaves the huddle, each once.
    QCOMPARE(stack.sent(QStringLiteral("huddle_leave")).size(), 1);
}

void TestHuddleRecording::refusedUploadIsKeptAndSentAgain_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("401: the service forgot the session") << 401;
    QTest::newRow("500: the minutes service failed") << 500;
}

void TestHuddleRecording::refusedUploadIsKeptAndSentAgain()
{
    QFETCH(int, status);
    Stack stack;
    QVERIFY(stack.signIn());
    // 401 comes from the server no longer knowing the token; other statuses are set on the minutes
    // endpoint directly.
    if (status == 401)
        stack.server.forgetToken(QStringLiteral("tok-ana"));
    else
        stack.server.setMinutesStatus(status);
    stack.cubit.toggleHuddle(room);
    stack.cubit.startHuddleRecording();
    QVERIFY(stack.recordingHeard());
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("decisões"));
    const int notices = stack.state().messageActionErrorTriggerCount;
    stack.cubit.stopHuddleRecording();
    // waitUpload returns the refused status.
    QCOMPARE(stack.waitUpload(), status);
    // Ana is told, and the file waits in the app's data, not among the temporary recordings.
    QTRY_COMPARE_WITH_TIMEOUT(stack.state().messageActionErrorTriggerCount, notices + 1, 5000);
    QCOMPARE(
        stack.state().messageActionErrorMessage,
        std::optional<QString>(QStringLiteral("A gravação da reunião não foi enviada para gerar a ata. Ela "
                                              "fica guardada e será enviada de novo quando você entrar "
                                              "outra vez.")));
    // The file is moved to the unsent folder and no longer sits among the recordings.
    QCOMPARE(stack.unsent().size(), 1);
    QVERIFY(stack.recordings().isEmpty());
    // The file name is what comes before the first ':' in the audio field.
    const QString sentName
        = QString::fromUtf8(stack.lastUpload().value(QStringLiteral("audio")).split(':').first());

    // Signed in again, the session back: the same recording goes once and is accepted.
    stack.cubit.resetSession();
    QVERIFY(testsupport::flushHttpThrough(stack.http, stack.server.http()));
    QCOMPARE(stack.server.http().requestsTo(minutesPath).size(), 1);
    // The token is known again and the service accepts.
    stack.server.addToken(QStringLiteral("tok-ana"), ana);
    stack.server.setMinutesStatus(202);
    // Signing in again sends the kept file, which is accepted.
    QVERIFY(stack.signIn());
    QCOMPARE(stack.waitUpload(), 202);
    // Handing over the session again sends nothing more: two requests in all and no further upload
    // reported.
    stack.cubit.syncUserSession(anaAtAcme());
    QVERIFY(testsupport::flushHttpThrough(stack.http, stack.server.http()));
    QCOMPARE(stack.server.http().requestsTo(minutesPath).size(), 2);
    QVERIFY(stack.uploads.isEmpty());
    const QHash<QString, QByteArray> again = stack.lastUpload();
    // The same file name and the same audio as the refused upload.
    QVERIFY(again.value(QStringLiteral("audio")).startsWith(QByteArray(sentName.toUtf8() + ':')));
    QVERIFY(again.value(QStringLiteral("audio")).endsWith(QByteArray("decisões")));
    QCOMPARE(again.value(QStringLiteral("channel_id")), room.toUtf8());
    // Accepted, the kept file is removed.
    QVERIFY(stack.unsent().isEmpty());
}

void TestHuddleRecording::noMicrophoneNoRecording_data()
{
    QTest::addColumn<bool>("inACall");
    QTest::newRow("alone in the room") << false;
    QTest::newRow("in a call that went on without the microphone") << true;
}

void TestHuddleRecording::noMicrophoneNoRecording()
{
    QFETCH(bool, inACall);
    // Every audio source is removed; the scope guard puts them back even when a check fails and
    // returns early.
    QVERIFY(_pulse.removeAllSources());
    const auto restore = qScopeGuard([this] { _pulse.restoreDevices(); });
    fakes::LogCapture log;
    Stack stack;
    QVERIFY(stack.signIn());
    stack.server.setSendsHuddleUpdates(false);
    stack.cubit.toggleHuddle(room);
    if (inACall) {
        // Bia joins: Ana's side opens its microphone (there is none) and offers all the same.
        stack.server.sendToAll(huddleUpdate(QJsonArray {ana.userId, bia.userId}));
        QVERIFY(stack.answered(QStringLiteral("webrtc_offer")));
        QVERIFY(log.contains(QStringLiteral("failed to start mic stream")));
        QVERIFY(!log.contains(QStringLiteral("mic stream started")));
    }

    const int errors = stack.state().messageActionErrorTriggerCount;
    // Toggling starts the attempt; it fails with a notice, logged once.
    stack.cubit.toggleHuddleRecording();
    QVERIFY(
        QTest::qWaitFor([&] { return stack.state().messageActionErrorTriggerCount == errors + 1; }, 5000));
    QCOMPARE(
        stack.state().messageActionErrorMessage,
        std::optional<QString>(QStringLiteral("A gravação não começou: o microfone não pôde ser aberto.")));
    QVERIFY(!stack.state().isHuddleRecording);
    QVERIFY(!stack.cubit.recording().isRecordingHere());
    QCOMPARE(log.count(QStringLiteral("recording not started")), 1);
    // Leaving stops nothing that ran: no file, no upload, the server never heard of a recording.
    stack.cubit.leaveHuddle();
    QVERIFY(stack.answered(QStringLiteral("huddle_leave")));
    QVERIFY(stack.recordings().isEmpty());
    QVERIFY(stack.nothingUploaded());
    QVERIFY(stack.sent(QStringLiteral("huddle_record_start")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
}

namespace {

// Rows of twoHuddlesRecordApart.
enum class TwoHuddlesCase { shownOnlyThere, pressInTheOther, otherHuddlesEnd };

// Who is away while the recording stops.
enum class AwayCase { recorderPressesStop, participantMissesTheStop };
// Rows of recordingOutlivesAServerThatForgetsTheRoom.
enum class DropCase { startPressedOffline, recordingRunsThrough };

// Rows of recordingAloneOpensTheMicrophone.
enum class AloneCase { chosenMicrophone, muted, stoppedBeforeAnyAudio, suspendedMicrophone };

} // namespace

void TestHuddleRecording::recordingAloneOpensTheMicrophone_data()
{
    QTest::addColumn<AloneCase>("alone");
    QTest::newRow("the chosen microphone's voice is recorded") << AloneCase::chosenMicrophone;
    QTest::newRow("muted, the recording keeps time with silence") << AloneCase::muted;
    QTest::newRow("stopped before any audio, nothing is uploaded") << AloneCase::stoppedBeforeAnyAudio;
    QTest::newRow("a suspended microphone: its time as silence, and the user is told")
        << AloneCase::suspendedMicrophone;
}

void TestHuddleRecording::recordingAloneOpensTheMicrophone()
{
    QFETCH(AloneCase, alone);
    Stack stack;
    const std::optional<QString> tone = joinWithToneMicrophone(stack);
    QVERIFY(tone);
    // The tone microphone is removed however the test ends.
    const auto removeTone = qScopeGuard([&] { _pulse.removeMicrophone(*tone); });
    // Muted before the recording starts, so every chunk it gets is silence.
    if (alone == AloneCase::muted)
        stack.call.toggleMic();
    // Baseline for notices; the suspended and stopped rows expect exactly one more, the others
    // none.
    const int errors = stack.state().messageActionErrorTriggerCount;

    if (alone == AloneCase::stoppedBeforeAnyAudio) {
        // Stopped the moment it starts: no chunk can have come in between.
        bool stopped = false;
        QObject watching;
        // The stop runs inside the first change that shows the recording on, before any chunk
        // signal can be handled.
        connect(&stack.cubit, &ChatCubit::changed, &watching, [&] {
            if (stack.state().isHuddleRecording && !stopped) {
                stopped = true;
                stack.cubit.stopHuddleRecording();
            }
        });
        stack.cubit.startHuddleRecording();
        QVERIFY(QTest::qWaitFor([&] { return stopped; }, 5000));
        QVERIFY(stack.answered(QStringLiteral("huddle_record_stop")));
        // A recording with no audio raises one notice, and nothing is uploaded or kept.
        QCOMPARE(stack.state().messageActionErrorTriggerCount, errors + 1);
        QCOMPARE(stack.state().messageActionErrorMessage,
                 std::optional<QString>(QStringLiteral("A gravação terminou sem áudio e não foi enviada.")));
        QVERIFY(!stack.state().isHuddleRecording);
        QVERIFY(stack.nothingUploaded());
        QVERIFY(stack.recordings().isEmpty());
        QVERIFY(microphoneClosed());
        return;
    }

    if (alone == AloneCase::suspendedMicrophone) {
        // A suspended source gives no audio; the guard resumes it on any exit.
        QVERIFY(_pulse.suspendSource(QStringLiteral("vesk_tone"), true));
        const auto resume = qScopeGuard([&] { _pulse.suspendSource(QStringLiteral("vesk_tone"), false); });
        const QElapsedTimer held = startRecordingTimed(stack);
        QVERIFY(held.isValid());
        QTest::qWait(3000);
        // The time actually held, which on a loaded machine may exceed the 3 s asked for.
        const qint64 heldMs = held.elapsed();
        stack.cubit.stopHuddleRecording();
        QCOMPARE(stack.waitUpload(), 202);
        const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
        const QByteArray samples = audio.mid(audio.indexOf(':') + 1 + HuddleAudioRecorder::kHeaderSize);
        // 96 bytes per millisecond at 96000 bytes a second, so 3000 ms of silence is 288000 bytes.
        const QString figures = QStringLiteral("%1 ms of silence uploaded for %2 ms held, told: %3")
                                    .arg(samples.size() / 96)
                                    .arg(heldMs)
                                    .arg(stack.state().messageActionErrorMessage.value_or(QString()));
        qInfo("%s", qPrintable(figures));
        // The missing audio is filled with silence to within 300 ms of the time held.
        QVERIFY2(qAbs(samples.size() / 96 - heldMs) <= 300, qPrintable(figures));
        QCOMPARE(peakOf(samples), 0);
        QCOMPARE(stack.state().messageActionErrorTriggerCount, errors + 1);
        // Told how much of it the microphone left silent: all of it.
        const QRegularExpressionMatch told
            = QRegularExpression(QStringLiteral("^O microfone não captou som em (\\d+) s dos (\\d+) s da "
                                                "gravação; esse trecho ficou em silêncio\\.$"))
                  .match(stack.state().messageActionErrorMessage.value_or(QString()));
        QVERIFY2(told.hasMatch() && told.captured(1) == told.captured(2)
                     && qAbs(told.captured(1).toInt() * 1000 - heldMs) <= 600,
                 qPrintable(figures));
        return;
    }

    stack.cubit.startHuddleRecording();
    // A tenth of a second of audio at least.
    QVERIFY(stack.recordingHeard());
    // 9600 bytes is 100 ms at 96 bytes per millisecond.
    QVERIFY(QTest::qWaitFor(
        [&] {
            qsizetype bytes = 0;
            for (const QList<QVariant> &chunk : std::as_const(stack.chunks))
                bytes += chunk.first().toByteArray().size();
            return bytes >= 9600;
        },
        5000));
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    // A normal recording raises no notice.
    QCOMPARE(stack.state().messageActionErrorTriggerCount, errors);
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    const QByteArray samples = audio.mid(audio.indexOf(':') + 1 + HuddleAudioRecorder::kHeaderSize);
    QVERIFY(samples.size() >= 9600);
    // Muted gives only zeros; otherwise the tone's peak must be above 8000.
    if (alone == AloneCase::muted)
        QCOMPARE(peakOf(samples), 0);
    else
        QVERIFY2(peakOf(samples) > 8000, qPrintable(QString::number(peakOf(samples))));
    // Nothing else needs the microphone: the recording's end closes it.
    QVERIFY(microphoneClosed());
}

void TestHuddleRecording::recordingHoldsItsLength_data()
{
    QTest::addColumn<int>("heldMs");
    QTest::newRow("1.5 s") << 1500;
    QTest::newRow("3 s") << 3000;
}

void TestHuddleRecording::recordingHoldsItsLength()
{
    QFETCH(int, heldMs);
    Stack stack;
    const std::optional<QString> tone = joinWithToneMicrophone(stack);
    QVERIFY(tone);
    const auto removeTone = qScopeGuard([&] { _pulse.removeMicrophone(*tone); });
    // Timed from when the recording shows as on, not from the start call.
    const QElapsedTimer held = startRecordingTimed(stack);
    QVERIFY(held.isValid());
    // Waits only what remains of heldMs; setup that already took longer waits zero.
    QTest::qWait(int(std::max<qint64>(0, heldMs - held.elapsed())));
    // The expected length is what actually elapsed, so a long wait raises the expectation instead
    // of failing.
    const qint64 recordedMs = held.elapsed();
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    // Measured in 10 ms stretches, on the samples after the "name:" prefix and the header.
    const qint64 toneMs = toneMsOf(audio.mid(audio.indexOf(':') + 1 + HuddleAudioRecorder::kHeaderSize));
    const QString figures = QStringLiteral("%1 ms of tone in %2 ms recorded").arg(toneMs).arg(recordedMs);
    qInfo("%s", qPrintable(figures));
    // Tone and held time within 200 ms of each other.
    QVERIFY2(qAbs(toneMs - recordedMs) <= 200, qPrintable(figures));
}

void TestHuddleRecording::callJoinsTheRecordingsCapture_data()
{
    QTest::addColumn<bool>("peopleComeAndGo");
    QTest::newRow("the recording stops during the call") << false;
    QTest::newRow("two, three, two, then one: one recording throughout") << true;
}

void TestHuddleRecording::callJoinsTheRecordingsCapture()
{
    QFETCH(bool, peopleComeAndGo);
    fakes::LogCapture log;
    Stack stack;
    QVERIFY(stack.signIn());
    stack.server.setSendsHuddleUpdates(false);
    stack.cubit.toggleHuddle(room);
    stack.cubit.startHuddleRecording();
    // Three chunks heard before the call starts.
    QVERIFY(stack.recordingHeard(3));

    // Bia joins: the call starts and takes the recording's microphone as it is.
    stack.server.sendToAll(huddleUpdate(QJsonArray {ana.userId, bia.userId}));
    QVERIFY(stack.answered(QStringLiteral("webrtc_offer")));
    QVERIFY(stack.recordingHeard(3));
    // One capture stream: the call uses the recording's microphone instead of opening another.
    QCOMPARE(_pulse.captureStreams(), std::optional<int>(1));
    // Asks the fake engine through the bridge how much PCM the call has pushed; -1 when the
    // command fails.
    const auto pushed = [&stack] {
        const auto result = fakes::waitTask(stack.bridge.sendCommand(QStringLiteral("fake.received")));
        return result && result->ok() ? result->value().value(QStringLiteral("pushed_pcm")).toInteger() : -1;
    };
    // Something reached the call.
    QVERIFY(QTest::qWaitFor([&] { return pushed() > 0; }, 5000));

    if (peopleComeAndGo) {
        // A third ends the two-person connection, her leaving starts it again, and Bia's leaves Ana
        // alone: the recording goes on through all of it, with nothing uploaded before its stop.
        const QString cora = QStringLiteral("cora@vesk.test");
        // With a third participant the direct connection ends, so the call is gone.
        stack.server.sendToAll(huddleUpdate(QJsonArray {ana.userId, bia.userId, cora}));
        QVERIFY(QTest::qWaitFor([&] { return !stack.cubit.calls().callHuddleId(); }, 5000));
        QVERIFY(stack.recordingHeard(3));
        // Back to two, a second offer is sent.
        stack.server.sendToAll(huddleUpdate(QJsonArray {ana.userId, bia.userId}));
        QVERIFY(stack.answered(QStringLiteral("webrtc_offer"), 2));
        QVERIFY(stack.recordingHeard(3));
        // Left alone, the call ends again; each step is followed by more chunks to prove the
        // recording kept running.
        stack.server.sendToAll(huddleUpdate(QJsonArray {ana.userId}));
        QVERIFY(QTest::qWaitFor([&] { return !stack.cubit.calls().callHuddleId(); }, 5000));
        QVERIFY(stack.recordingHeard(3));
        QVERIFY(stack.cubit.recording().isRecordingHere());
        QVERIFY(stack.state().isHuddleRecording);
        QVERIFY(stack.nothingUploaded());
        QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
    }
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    // Every chunk the microphone gave, what its stop handed over included.
    qsizetype heard = 0;
    // Sums every chunk the spy saw, including those given after the call took the microphone.
    for (const QList<QVariant> &chunk : std::as_const(stack.chunks))
        heard += chunk.first().toByteArray().size();
    QCOMPARE(stack.server.http().requestsTo(minutesPath).size(), 1);
    // Every chunk from the first on, without a break: one capture served the recording throughout.
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    const QByteArray samples = audio.mid(audio.indexOf(':') + 1 + HuddleAudioRecorder::kHeaderSize);
    // The upload begins with the first chunk and holds whole chunks with no gap.
    QVERIFY(isLeadOf(samples, stack.chunks));
    // The microphone stream was started once for the whole test.
    QCOMPARE(log.count(QStringLiteral("_startMicStreaming: stream started")), 1);
    if (peopleComeAndGo) {
        // The whole span: every chunk the microphone gave until the stop.
        QCOMPARE(samples.size(), heard);
        // Nothing else needs it after the stop, so it closes.
        QVERIFY(microphoneClosed());
    } else {
        // The call keeps the microphone.
        const qint64 before = pushed();
        QVERIFY(QTest::qWaitFor([&] { return pushed() > before; }, 5000));
    }
}

void TestHuddleRecording::twoHuddlesRecordApart_data()
{
    QTest::addColumn<TwoHuddlesCase>("twoHuddles");
    QTest::newRow("a recording shows only in its huddle") << TwoHuddlesCase::shownOnlyThere;
    QTest::newRow("a press in the other huddle records there, the first runs on")
        << TwoHuddlesCase::pressInTheOther;
    QTest::newRow("the other huddle's \"not recording\" leaves the recorder running")
        << TwoHuddlesCase::otherHuddlesEnd;
}

// Ana and Diego in "Sala de Voz", Bruno in "Daily", on the local service at once.
void TestHuddleRecording::twoHuddlesRecordApart()
{
    QFETCH(TwoHuddlesCase, twoHuddles);
    // Both rooms have the whole company as members.
    const QString sala = fakes::DemoSeed::voiceRoomId();
    const QString daily = fakes::DemoSeed::dailyRoomId();
    fakes::DemoService service(fakes::DemoService::Data::demo);
    QVERIFY(service.listen({}));
    const auto people = signedIn(service,
                                 {QStringLiteral("ana@vesk.local"), QStringLiteral("diego@vesk.local"),
                                  QStringLiteral("bruno@vesk.local")});
    // Fewer than three means a sign-in failed.
    QCOMPARE(people.size(), size_t(3));
    // References into the vector; `people` outlives them.
    const auto &[anaApp, diegoApp, brunoApp] = std::tie(people[0], people[1], people[2]);
    // Settles one person's client against the shared chat service.
    const auto settled = [&service](testing::DemoClient &person) {
        return testsupport::settleThroughSentinel(person.client, service.chat());
    };
    anaApp->cubit.toggleHuddle(sala);
    diegoApp->cubit.toggleHuddle(sala);
    brunoApp->cubit.toggleHuddle(daily);
    // Two in one room, one in the other.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return service.chat().huddleParticipants(sala).size() == 2
                && service.chat().huddleParticipants(daily).size() == 1;
        },
        5000));

    anaApp->cubit.toggleHuddleRecording();
    // Waits until the other participant in the same room sees the user as recorder.
    QVERIFY(QTest::qWaitFor([&] { return diegoApp->state().huddleRecordedBy == anaApp->client.userName(); },
                            5000));
    QVERIFY(anaApp->cubit.recording().isRecordingHere());
    QVERIFY(settled(*brunoApp));
    // The recording does not show for someone in another room.
    QVERIFY(!brunoApp->state().isHuddleRecording);
    QVERIFY(!brunoApp->state().huddleRecordedBy);

    if (twoHuddles != TwoHuddlesCase::shownOnlyThere) {
        // In the two later rows the lone participant in the other room records there as well.
        brunoApp->cubit.toggleHuddleRecording();
        QVERIFY(QTest::qWaitFor([&] { return !service.chat().recordingIn(daily).isEmpty(); }, 5000));
        QVERIFY(brunoApp->cubit.recording().isRecordingHere());
        QCOMPARE(brunoApp->state().huddleRecordedBy, brunoApp->client.userName());
    }
    if (twoHuddles == TwoHuddlesCase::otherHuddlesEnd) {
        // That recording is stopped, and then a "not recording" for that room is sent to everyone.
        brunoApp->cubit.toggleHuddleRecording();
        QVERIFY(QTest::qWaitFor([&] { return service.chat().recordingIn(daily).isEmpty(); }, 5000));
        // A service that told everyone would reach Ana's client too: it ends nothing there.
        service.chat().sendToAll(frame(
            QStringLiteral("huddle_recording_state"),
            QJsonObject {{QStringLiteral("is_recording"), false}, {QStringLiteral("channel_id"), daily}},
            daily));
    }
    QVERIFY(settled(*anaApp));
    QVERIFY(settled(*diegoApp));
    // The first recording is untouched by anything done in the other room.
    QVERIFY(anaApp->cubit.recording().isRecordingHere());
    QCOMPARE(service.chat().recordingIn(sala), *anaApp->client.userName());
    QCOMPARE(anaApp->state().huddleRecordedBy, anaApp->client.userName());
    QCOMPARE(diegoApp->state().huddleRecordedBy, anaApp->client.userName());
    QVERIFY(!diegoApp->cubit.recording().isRecordingHere());
    // Only the other room's own stop produces a stop frame.
    QCOMPARE(service.chat().receivedOfType(QStringLiteral("huddle_record_stop")).size(),
             twoHuddles == TwoHuddlesCase::otherHuddlesEnd ? 1 : 0);

    // Ana's own stop ends hers, for her huddle.
    anaApp->cubit.toggleHuddleRecording();
    // The user's stop ends only her own room's recording.
    QVERIFY(QTest::qWaitFor([&] { return !diegoApp->state().isHuddleRecording; }, 5000));
    QVERIFY(!anaApp->cubit.recording().isRecordingHere());
    // The other room's recording still runs only in the row where it was started and left on.
    QCOMPARE(brunoApp->cubit.recording().isRecordingHere(), twoHuddles == TwoHuddlesCase::pressInTheOther);
}

void TestHuddleRecording::stopWhileAwayReachesEveryone_data()
{
    QTest::addColumn<AwayCase>("away");
    QTest::newRow("the recorder's stop pressed with the socket down is sent on its return")
        << AwayCase::recorderPressesStop;
    QTest::newRow("a participant away during the stop learns it on return")
        << AwayCase::participantMissesTheStop;
}

// Ana records "Daily" with Bruno in it; one of them loses the socket (the server takes no new one
// meanwhile) while the recording stops. Once back, the server and both bars agree nothing is recorded.
void TestHuddleRecording::stopWhileAwayReachesEveryone()
{
    QFETCH(AwayCase, away);
    const QString daily = fakes::DemoSeed::dailyRoomId();
    fakes::DemoService service(fakes::DemoService::Data::demo);
    QVERIFY(service.listen({}));
    const auto people
        = signedIn(service, {QStringLiteral("ana@vesk.local"), QStringLiteral("bruno@vesk.local")});
    QCOMPARE(people.size(), size_t(2));
    const auto &[anaApp, brunoApp] = std::tie(people[0], people[1]);
    for (testing::DemoClient *person : {anaApp.get(), brunoApp.get()}) {
        // Both in the company workspace, joining the same room.
        person->cubit.selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
        person->cubit.toggleHuddle(daily);
    }
    QVERIFY(QTest::qWaitFor([&] { return service.chat().huddleParticipants(daily).size() == 2; }, 5000));
    anaApp->cubit.toggleHuddleRecording();
    QVERIFY(QTest::qWaitFor([&] { return brunoApp->state().huddleRecordedBy == anaApp->client.userName(); },
                            5000));

    // The one who loses the socket: the recorder or the other participant.
    testing::DemoClient &awayApp = away == AwayCase::recorderPressesStop ? *anaApp : *brunoApp;
    // While stalled the service takes no new socket, so the dropped client stays away.
    service.chat().setStalled(true);
    service.chat().dropUser(*awayApp.client.userId());
    QVERIFY(QTest::qWaitFor([&] { return !awayApp.client.isConnected(); }, 5000));
    // The stop is pressed regardless of who is away, and shows locally at once.
    anaApp->cubit.toggleHuddleRecording();
    QVERIFY(!anaApp->state().isHuddleRecording);
    QVERIFY(!anaApp->cubit.recording().isRecordingHere());
    if (away == AwayCase::recorderPressesStop) {
        // Nothing could reach the server yet: it still names Ana.
        QCOMPARE(service.chat().recordingIn(daily), *anaApp->client.userName());
        QVERIFY(service.chat().receivedOfType(QStringLiteral("huddle_record_stop")).isEmpty());
    } else {
        // The recorder was online, so the service ends the recording, but the away participant
        // still shows it.
        QVERIFY(QTest::qWaitFor([&] { return service.chat().recordingIn(daily).isEmpty(); }, 5000));
        QVERIFY(brunoApp->state().isHuddleRecording);
    }

    // Once the service accepts sockets again, the away client reconnects.
    service.chat().setStalled(false);
    QVERIFY(QTest::qWaitFor([&] { return awayApp.client.isConnected(); }, 10000));
    // The service ends up with no recording and the other participant's display cleared.
    QVERIFY(QTest::qWaitFor(
        [&] { return service.chat().recordingIn(daily).isEmpty() && !brunoApp->state().isHuddleRecording; },
        10000));
    QVERIFY(testsupport::settleThroughSentinel(anaApp->client, service.chat()));
    QVERIFY(testsupport::settleThroughSentinel(brunoApp->client, service.chat()));
    QVERIFY(!anaApp->state().isHuddleRecording);
    QVERIFY(!brunoApp->state().isHuddleRecording);
    QVERIFY(!brunoApp->state().huddleRecordedBy);
    // Back in the huddle, as before.
    QCOMPARE(service.chat().huddleParticipants(daily).size(), 2);
}

void TestHuddleRecording::recordingOutlivesAServerThatForgetsTheRoom_data()
{
    QTest::addColumn<DropCase>("drop");
    QTest::newRow("a start pressed with the socket down is recorded and uploaded")
        << DropCase::startPressedOffline;
    QTest::newRow("a recording running through a drop is told to a joiner") << DropCase::recordingRunsThrough;
}

// Ana and Bruno in "Daily" on a service that lets a dropped socket's rooms and recording go: once Ana is
// back, the service names her as recording it, whoever joins is told so, and her audio reaches the minutes.
void TestHuddleRecording::recordingOutlivesAServerThatForgetsTheRoom()
{
    QFETCH(DropCase, drop);
    const QString daily = fakes::DemoSeed::dailyRoomId();
    fakes::DemoService service(fakes::DemoService::Data::demo);
    QVERIFY(service.listen({}));
    // The service drops a dropped socket's rooms and recording.
    service.chat().setForgetsHuddlesOnDrop(true);
    const auto people = signedIn(service,
                                 {QStringLiteral("ana@vesk.local"), QStringLiteral("bruno@vesk.local"),
                                  QStringLiteral("diego@vesk.local")});
    QCOMPARE(people.size(), size_t(3));
    const auto &[anaApp, brunoApp, diegoApp] = std::tie(people[0], people[1], people[2]);
    for (testing::DemoClient *person : {anaApp.get(), brunoApp.get(), diegoApp.get()})
        person->cubit.selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
    anaApp->cubit.toggleHuddle(daily);
    brunoApp->cubit.toggleHuddle(daily);
    QVERIFY(QTest::qWaitFor([&] { return service.chat().huddleParticipants(daily).size() == 2; }, 5000));
    const QString anaName = *anaApp->client.userName();
    if (drop == DropCase::recordingRunsThrough) {
        // In this row the recording starts before the drop.
        anaApp->cubit.toggleHuddleRecording();
        QVERIFY(QTest::qWaitFor([&] { return brunoApp->state().huddleRecordedBy == anaName; }, 5000));
    }
    // Baseline: the whole drop must happen without a notice.
    const int notices = anaApp->state().messageActionErrorTriggerCount;

    // Ana is back only once the service has let her room go.
    service.chat().setStalled(true);
    service.chat().dropUser(*anaApp->client.userId());
    QVERIFY(QTest::qWaitFor([&] { return !anaApp->client.isConnected(); }, 5000));
    // The user's place is gone from the room and the recording with it.
    QVERIFY(QTest::qWaitFor([&] { return service.chat().huddleParticipants(daily).size() == 1; }, 5000));
    QVERIFY(service.chat().recordingIn(daily).isEmpty());
    if (drop == DropCase::startPressedOffline) {
        // Pressed with no connection: the recording runs locally.
        anaApp->cubit.toggleHuddleRecording();
        QVERIFY(QTest::qWaitFor([&] { return anaApp->cubit.recording().isRecordingHere(); }, 5000));
    }
    service.chat().setStalled(false);
    QVERIFY(QTest::qWaitFor([&] { return anaApp->client.isConnected(); }, 10000));
    // After reconnecting the client rejoins and starts again, and the service names the user as
    // recorder.
    QVERIFY(QTest::qWaitFor([&] { return service.chat().recordingIn(daily) == anaName; }, 10000));
    QVERIFY(testsupport::settleThroughSentinel(anaApp->client, service.chat()));
    QVERIFY(anaApp->cubit.recording().isRecordingHere());
    QCOMPARE(anaApp->state().messageActionErrorTriggerCount, notices);
    QVERIFY(QTest::qWaitFor([&] { return brunoApp->state().huddleRecordedBy == anaName; }, 5000));

    // Someone joining later is told who records.
    diegoApp->cubit.toggleHuddle(daily);
    QVERIFY(QTest::qWaitFor([&] { return service.chat().huddleParticipants(daily).size() == 3; }, 5000));
    QVERIFY(testsupport::settleThroughSentinel(diegoApp->client, service.chat()));
    QCOMPARE(diegoApp->state().huddleRecordedBy, std::optional<QString>(anaName));

    // A spy of its own, as these clients are not built through Stack.
    QSignalSpy uploads(&anaApp->cubit.recording(), &HuddleRecordingController::minutesUploadFinished);
    anaApp->cubit.toggleHuddleRecording();
    // The upload may already have finished before wait() is reached.
    QVERIFY(uploads.count() > 0 || uploads.wait(8000));
    QCOMPARE(uploads.first().first().toInt(), 202);
    // After the stop the service names no recorder.
    QVERIFY(QTest::qWaitFor([&] { return service.chat().recordingIn(daily).isEmpty(); }, 5000));
}

// A recording running through a drop, which the server refuses to take back once the socket returns,
// ends there: what was recorded is uploaded and Ana is told why it stopped.
void TestHuddleRecording::recordingNotTakenBackEndsKept()
{
    Stack stack;
    QVERIFY(stack.recordingInTheRoom());
    QVERIFY(stack.answered(QStringLiteral("huddle_record_start")));
    Q_EMIT stack.call.onMicPcmChunk(QByteArray("antes da queda"));
    const int errors = stack.state().messageActionErrorTriggerCount;
    // The server lets Ana's room and recording go with her socket, and then takes no start from her.
    stack.server.setForgetsHuddlesOnDrop(true);
    stack.server.setDeniesRecording(true, QStringLiteral("Bruno já está gravando."));
    // The number of auth frames so far, so the reconnect is seen as one more.
    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    stack.server.setStalled(true);
    stack.server.dropAll();
    // The service let the recording go with the socket.
    QVERIFY(QTest::qWaitFor([&] { return stack.server.recordingIn(room).isEmpty(); }, 5000));
    stack.server.setStalled(false);
    QVERIFY(stack.answered(QStringLiteral("auth"), int(auths) + 1));
    // After reconnecting the client sends its start again, which the service refuses.
    QVERIFY(stack.answered(QStringLiteral("huddle_record_start"), 2));

    // The refusal ends the recording, and what was recorded is uploaded.
    QCOMPARE(stack.waitUpload(), 202);
    QVERIFY(!stack.cubit.recording().isRecordingHere());
    QVERIFY(!stack.state().isHuddleRecording);
    // One notice, carrying the service's reason in parentheses.
    QCOMPARE(stack.state().messageActionErrorTriggerCount, errors + 1);
    QCOMPARE(stack.state().messageActionErrorMessage,
             std::optional<QString>(
                 QStringLiteral("A gravação terminou: a conexão caiu e o servidor não a aceitou "
                                "de volta (Bruno já está gravando.).")));
    // Audio from before the drop is in the upload.
    QVERIFY(stack.lastUpload().value(QStringLiteral("audio")).contains("antes da queda"));
    QVERIFY(microphoneClosed());
}

void TestHuddleRecording::malformedRecordingFlag_data()
{
    // Values that are not JSON booleans, including ones that read like a flag.
    QTest::addColumn<QJsonValue>("flag");
    QTest::newRow("a text") << QJsonValue(QStringLiteral("true"));
    QTest::newRow("a number") << QJsonValue(1);
    QTest::newRow("a text saying no") << QJsonValue(QStringLiteral("false"));
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("a list") << QJsonValue(QJsonArray {false});
    QTest::newRow("an object") << QJsonValue(QJsonObject {{QStringLiteral("is_recording"), false}});
}

void TestHuddleRecording::malformedRecordingFlag()
{
    QFETCH(QJsonValue, flag);
    fakes::LogCapture log;
    Stack stack;
    QVERIFY(stack.recordingInTheRoom());
    QVERIFY(stack.answered(QStringLiteral("huddle_record_start")));
    QCOMPARE(stack.server.recordingIn(room), ana.name);

    // A room recording state whose flag is not a boolean.
    stack.server.sendToAll(frame(QStringLiteral("huddle_recording_state"),
                                 QJsonObject {{QStringLiteral("is_recording"), flag}}, room));
    QVERIFY(stack.settle());
    // The frame fails to parse as a whole, logged once.
    QCOMPARE(log.count(QStringLiteral(
                 ">>> [ZorpServerClient] Failed to parse message: \"is_recording\" is not a flag")),
             1);
    // The line changed nothing: Ana still records, as the server and the room see it.
    QVERIFY(stack.cubit.recording().isRecordingHere());
    QVERIFY(stack.state().isHuddleRecording);
    QCOMPARE(stack.state().huddleRecordedBy, std::optional<QString>(ana.name));
    // A probe round trip: any stop frame the client would have sent has arrived by now.
    QVERIFY(testsupport::flushThrough(stack.client, stack.server, QStringLiteral("probe")));
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
    QCOMPARE(stack.server.recordingIn(room), ana.name);
    QVERIFY(stack.nothingUploaded());
    // The microphone still feeds the recording.
    QVERIFY(stack.recordingHeard());

    // Her own stop still ends it on both sides.
    stack.cubit.stopHuddleRecording();
    QCOMPARE(stack.waitUpload(), 202);
    QVERIFY(stack.answered(QStringLiteral("huddle_record_stop")));
    QVERIFY(stack.server.recordingIn(room).isEmpty());
    QVERIFY(!stack.state().isHuddleRecording);
}

void TestHuddleRecording::fullDisk_data()
{
    QTest::addColumn<bool>("fullAtStart");
    QTest::addColumn<QString>("notice");
    QTest::newRow("the disk fills while Ana records: what it took is sent")
        << false
        << QStringLiteral("Sem espaço em disco: a gravação da reunião parou. O que foi gravado até aqui será "
                          "enviado para gerar a ata.");
    QTest::newRow("the disk is full when she starts: nothing begins")
        << true << QStringLiteral("Sem espaço em disco: a gravação da reunião não começou.");
}

void TestHuddleRecording::fullDisk()
{
    QFETCH(bool, fullAtStart);
    QFETCH(QString, notice);
    testsupport::SmallFileSystem disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("a disk that fills is a small tmpfs, which only root can mount");
    fakes::LogCapture log;
    // The recordings folder sits on the small disk.
    Stack stack(disk.path());
    QVERIFY(stack.signIn());
    stack.cubit.toggleHuddle(room);
    QVERIFY(stack.answered(QStringLiteral("huddle_join")));
    if (fullAtStart)
        QVERIFY(disk.fill());
    const int notices = stack.state().messageActionErrorTriggerCount;
    // What the microphone gives from the moment the recording shows as on.
    qsizetype firstChunk = -1;
    QObject watching;
    // Counts spied chunks at the moment the recording shows as on, so that chunks from there on
    // can be compared with the file.
    connect(&stack.cubit, &ChatCubit::changed, &watching, [&] {
        if (stack.state().isHuddleRecording && firstChunk < 0)
            firstChunk = stack.chunks.count();
    });
    stack.cubit.startHuddleRecording();

    if (fullAtStart) {
        // The start is refused at once with a notice.
        QTRY_COMPARE_WITH_TIMEOUT(stack.state().messageActionErrorTriggerCount, notices + 1, 5000);
        QCOMPARE(stack.state().messageActionErrorMessage, std::optional<QString>(notice));
        // The recording never showed as on.
        QCOMPARE(firstChunk, -1);
        QVERIFY(!stack.cubit.recording().isRecordingHere());
        QVERIFY(microphoneClosed());
        QVERIFY(stack.nothingUploaded());
        // Neither a start frame nor a file: only the filler remains on the disk.
        QVERIFY(stack.sent(QStringLiteral("huddle_record_start")).isEmpty());
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral(".filler")});
        return;
    }
    QVERIFY(stack.recordingHeard());
    // Ana talks on; the recording ends at the chunk the disk no longer takes, and she is told then.
    for (int i = 0; i < 40 && stack.state().isHuddleRecording; ++i)
        Q_EMIT stack.call.onMicPcmChunk(QByteArray(4000, char('A' + i)));
    // 40 chunks of 4000 bytes make 160000 bytes, more than the 64 KiB disk, so the recording must
    // have ended.
    QVERIFY(!stack.state().isHuddleRecording);
    QCOMPARE(stack.state().messageActionErrorTriggerCount, notices + 1);
    QCOMPARE(stack.state().messageActionErrorMessage, std::optional<QString>(notice));
    // One write failure is logged.
    QCOMPARE(log.count(QStringLiteral("Failed to write audio")), 1);
    // The ending is sent to the server as a stop.
    QVERIFY(stack.answered(QStringLiteral("huddle_record_stop")));

    // Sent with a true header: everything the microphone gave until the disk was full.
    QCOMPARE(stack.waitUpload(), 202);
    const QByteArray audio = stack.lastUpload().value(QStringLiteral("audio"));
    // The WAV itself, after the "name:" prefix.
    const QByteArray wav = audio.mid(audio.indexOf(':') + 1);
    const QByteArray samples = wav.mid(HuddleAudioRecorder::kHeaderSize);
    // The header's sizes match the data actually sent.
    QCOMPARE(le32(wav, 40), quint32(samples.size()));
    QCOMPARE(le32(wav, 4), quint32(samples.size() + 36));
    QByteArray heard;
    // Everything the microphone gave from the moment the recording showed, device chunks and fed
    // chunks alike.
    for (qsizetype i = firstChunk; i < stack.chunks.count(); ++i)
        heard += stack.chunks.at(i).first().toByteArray();
    // The upload is an unbroken prefix of it.
    QCOMPARE(samples, heard.left(samples.size()));
    // At most one fed chunk's worth of space went unused.
    QVERIFY2(samples.size() > 64 * 1024 - HuddleAudioRecorder::kHeaderSize - 4000,
             qPrintable(QString::number(samples.size())));
    // Nothing left behind on the full disk, nor kept once the service took it.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList());
    // Accepted at once, the file is not kept in the unsent folder either.
    QVERIFY(stack.unsent().isEmpty());
}

// Supplies main(), which creates the application object before running the slots.
QTEST_MAIN(TestHuddleRecording)
#include "tst_huddle_recording.moc"
