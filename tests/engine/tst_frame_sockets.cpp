// Guards the frame sockets: frames split or joined badly, a huge length trusted, pushes to a lagging engine.
#include "engine/camera_push_socket.h"
#include "engine/frame_reassembler.h"
#include "engine/remote_screen_socket.h"
#include "fakes/fake_frame_server.h"
#include "fakes/task_wait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace vesk;
using vesk::fakes::FakeFrameServer;
using vesk::fakes::waitTask;

namespace {

// Prepends the reassembler's length header, sized from the payload, so tests build wire-format
// frames the same way the reassembler parses them.
QByteArray frame(const QByteArray &payload)
{
    return FrameReassembler::header(quint32(payload.size())) + payload;
}

} // namespace

// Each slot builds its own reassembler, sockets and fake server, so test cases share no state.
class TestFrameSockets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reassembly_data();
    void reassembly();
    void everySplitOfTwoFramesYieldsBoth();
    void oversizeLengthBreaksTheStream();
    void remoteScreenSocketReadsFrames();
    void remoteScreenSocketClosesOnOversize();
    void connectFailsWhereNothingListens();
    void cameraPushWritesFrames();
    void cameraPushSkipsWhenEngineIsBehind();
};

void TestFrameSockets::reassembly_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<qint64>("leftover");
    // Both frames are complete, so any split of a + b must give back exactly these two payloads.
    const QByteArray a = frame("hello");
    const QByteArray b = frame("world!");
    QTest::newRow("two frames in one chunk")
        << QList<QByteArray> {a + b} << QList<QByteArray> {"hello", "world!"} << qint64(0);
    QTest::newRow("three bytes then the rest")
        << QList<QByteArray> {a.left(3), a.mid(3)} << QList<QByteArray> {"hello"} << qint64(0);
    // Splits the frame into one-byte chunks so that the header itself arrives in pieces.
    QTest::newRow("byte by byte") <<
        [&] {
            QList<QByteArray> bytes;
            for (char c : a)
                bytes << QByteArray(1, c);
            return bytes;
        }() << QList<QByteArray> {"hello"}
                                  << qint64(0);
    // A zero-length frame must come out as an empty payload and must not stall the frame that
    // follows it.
    QTest::newRow("zero length") << QList<QByteArray> {frame({}) + a}
                                 << QList<QByteArray> {QByteArray(), "hello"} << qint64(0);
    // b.left(6) leaves two payload bytes of "world!" buffered; the expected count implies that a
    // parsed header is not counted in bufferedBytes and is four bytes long.
    QTest::newRow("frame and a half")
        << QList<QByteArray> {a + b.left(6)} << QList<QByteArray> {"hello"} << qint64(2);
    // A header promising 1000 bytes followed by "abc" emits nothing and leaves 3 bytes waiting.
    QTest::newRow("length never satisfied")
        << QList<QByteArray> {FrameReassembler::header(1000) + "abc"} << QList<QByteArray> {} << qint64(3);
}

void TestFrameSockets::reassembly()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(qint64, leftover);
    FrameReassembler reassembler;
    QList<QByteArray> out;
    for (const QByteArray &chunk : chunks)
        QVERIFY(reassembler.append(chunk, out));
    QCOMPARE(out, frames);
    QCOMPARE(reassembler.bufferedBytes(), leftover);
}

// The stream is 4 + 11 + 4 + 300 = 319 bytes, cut into three chunks at every first offset and
// every seventh second offset; cut == cut2 or a cut at the end gives empty chunks, which append
// must accept.
void TestFrameSockets::everySplitOfTwoFramesYieldsBoth()
{
    const QByteArray stream = frame("first frame") + frame(QByteArray(300, 'z'));
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        for (qsizetype cut2 = cut; cut2 <= stream.size(); cut2 += 7) {
            FrameReassembler reassembler;
            QList<QByteArray> out;
            QVERIFY(reassembler.append(stream.left(cut), out));
            QVERIFY(reassembler.append(stream.mid(cut, cut2 - cut), out));
            QVERIFY(reassembler.append(stream.mid(cut2), out));
            QCOMPARE(out, (QList<QByteArray> {"first frame", QByteArray(300, 'z')}));
            QCOMPARE(reassembler.bufferedBytes(), 0);
        }
    }
}

void TestFrameSockets::oversizeLengthBreaksTheStream()
{
    QList<QByteArray> out;
    FrameReassembler atLimit;
    // A length exactly at kMaxFrameBytes is accepted while the payload is still pending.
    QVERIFY(atLimit.append(FrameReassembler::header(FrameReassembler::kMaxFrameBytes), out));
    FrameReassembler reassembler;
    // One past the limit fails the append, yet the complete "ok" frame before it is still
    // delivered.
    QVERIFY(!reassembler.append(frame("ok") + FrameReassembler::header(FrameReassembler::kMaxFrameBytes + 1),
                                out));
    QCOMPARE(out, QList<QByteArray> {"ok"});
    // The rejected stream drops what it buffered, and the next append fails too, so the
    // reassembler stays broken once it has refused a length.
    QCOMPARE(reassembler.bufferedBytes(), 0);
    QVERIFY(!reassembler.append(frame("later"), out));
}

void TestFrameSockets::remoteScreenSocketReadsFrames()
{
    FakeFrameServer server;
    QVERIFY(server.listen());
    RemoteScreenSocket first;
    RemoteScreenSocket second;
    QCOMPARE(waitTask(first.connectToPort(server.port())), std::optional<bool>(true));
    QCOMPARE(waitTask(second.connectToPort(server.port())), std::optional<bool>(true));
    // Both connects have finished on the client side, but broadcasts only reach clients the server
    // has accepted, so this waits for both.
    QVERIFY(QTest::qWaitFor([&] { return server.clientCount() == 2; }));
    QSignalSpy frames(&first, &RemoteScreenSocket::frameReceived);
    QSignalSpy frames2(&second, &RemoteScreenSocket::frameReceived);
    QSignalSpy ended(&first, &RemoteScreenSocket::streamEnded);
    // 2 MiB forces reassembly across many socket reads; the empty broadcast checks that
    // zero-length frames are signalled too.
    const QByteArray big(2 * 1024 * 1024, 'j');
    server.broadcastFrame("one");
    server.broadcastFrame(big);
    server.broadcastFrame({});
    QVERIFY(QTest::qWaitFor([&] { return frames.count() == 3 && frames2.count() == 3; }, 5000));
    QCOMPARE(frames.at(0).at(0).toByteArray(), QByteArray("one"));
    QCOMPARE(frames.at(1).at(0).toByteArray(), big);
    QCOMPARE(frames.at(2).at(0).toByteArray(), QByteArray());
    // Dropping the server side must end the stream and leave the socket disconnected.
    server.disconnectClients();
    QVERIFY(ended.wait(5000));
    QVERIFY(!first.isConnected());
}

void TestFrameSockets::remoteScreenSocketClosesOnOversize()
{
    FakeFrameServer server;
    QVERIFY(server.listen());
    RemoteScreenSocket socket;
    QCOMPARE(waitTask(socket.connectToPort(server.port())), std::optional<bool>(true));
    QVERIFY(QTest::qWaitFor([&] { return server.clientCount() == 1; }));
    QSignalSpy frames(&socket, &RemoteScreenSocket::frameReceived);
    QSignalSpy ended(&socket, &RemoteScreenSocket::streamEnded);
    // The 0xFFFFFFFF length exceeds the limit, so "junk" is never read as a payload and the socket
    // closes itself after emitting only "fine".
    server.broadcastRaw(frame("fine") + FrameReassembler::header(0xFFFFFFFFu) + "junk");
    QVERIFY(ended.wait(5000));
    QCOMPARE(frames.count(), 1);
    QVERIFY(!socket.isConnected());
}

void TestFrameSockets::connectFailsWhereNothingListens()
{
    // Binds port 0 to get a free local port, then closes it so nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    RemoteScreenSocket remote;
    // The task completes with false rather than no value, so a refused connect is reported as an
    // outcome.
    QCOMPARE(waitTask(remote.connectToPort(port)), std::optional<bool>(false));
    CameraPushSocket push;
    QCOMPARE(waitTask(push.connectToPort(port)), std::optional<bool>(false));
    // A push socket that failed to connect refuses frames.
    QVERIFY(!push.pushFrame("dropped"));
}

void TestFrameSockets::cameraPushWritesFrames()
{
    FakeFrameServer server;
    QVERIFY(server.listen());
    CameraPushSocket push;
    QVERIFY(!push.pushFrame("before connect"));
    QCOMPARE(waitTask(push.connectToPort(server.port())), std::optional<bool>(true));
    // 64 * 4 * 36 = 9216 bytes with the pattern i % 251, which does not line up with 256, so a
    // shifted or dropped byte changes the compared frame.
    QByteArray pixels(64 * 4 * 36, Qt::Uninitialized);
    for (qsizetype i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i % 251);
    QVERIFY(push.pushFrame(pixels));
    QVERIFY(QTest::qWaitFor([&] { return server.receivedFrames() == 1; }, 5000));
    QCOMPARE(server.lastReceivedFrame(), pixels);
    push.close();
    // Pushing after close is rejected.
    QVERIFY(!push.pushFrame(pixels));
}

void TestFrameSockets::cameraPushSkipsWhenEngineIsBehind()
{
    FakeFrameServer server;
    QVERIFY(server.listen());
    CameraPushSocket push;
    QCOMPARE(waitTask(push.connectToPort(server.port())), std::optional<bool>(true));
    // Without the event loop turning nothing is written yet: three frames queue, the rest are skipped.
    const QByteArray raw(1280 * 720 * 4, '\x7f');
    // Each frame is 1280 * 720 * 4 = 3,686,400 bytes.
    QList<bool> accepted;
    for (int i = 0; i < 6; ++i)
        accepted << push.pushFrame(raw);
    QCOMPARE(accepted, (QList<bool> {true, true, true, false, false, false}));
    QVERIFY(QTest::qWaitFor([&] { return server.receivedFrames() == 3; }, 10000));
    // After the backlog drains to zero unsent frames, the next push is accepted again, so skipping
    // lasts only while frames are queued.
    QVERIFY(QTest::qWaitFor([&] { return push.unsentFrames() == 0; }, 5000));
    QVERIFY(push.pushFrame(raw));
}

// Runs every slot and returns the count of failed tests from qExec, which is 0 when all pass.
int runFrameSocketTests(int argc, char **argv)
{
    TestFrameSockets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frame_sockets.moc"
