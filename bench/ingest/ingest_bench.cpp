// Message ingest: 100 000 "chat_message" lines decoded and dispatched into typed messages, against bare
// QJsonDocument::fromJson of the same lines, both measured here in the same run. The end-to-end figure
// sends the same lines through the chat-server fake and a connected client, frames of 1000 lines each,
// and counts the messages its onMessage signal delivers. Every line must come out as a message on both
// paths, or the bench fails.
//
//   bench_ingest [lines]      (goal: decode + dispatch at least 0.5 of bare parsing speed)

#include "../bench_verdict.h"
#include "fakes/fake_chat_server.h"
#include "features/chat/data/zorp_inbound_decoder.h"
#include "features/chat/data/zorp_server_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

using namespace vesk;

namespace {

QByteArrayList makeLines(int count)
{
    QByteArrayList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        OrderedJsonObject payload;
        payload
            .add(QStringLiteral("id"),
                 QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')))
            .add(QStringLiteral("sender_name"), QStringLiteral("Pessoa %1").arg(i % 50))
            .add(QStringLiteral("sender_avatar"), QStringLiteral("🐱"))
            .add(QStringLiteral("content"),
                 QStringLiteral("Mensagem número %1: bom dia, equipe! Reunião às 10h.").arg(i))
            .add(QStringLiteral("kind"), QStringLiteral("text"))
            .add(QStringLiteral("workspace_scope"), QStringLiteral("personal"));
        OrderedJsonObject envelope;
        envelope.add(QStringLiteral("type"), QStringLiteral("chat_message"))
            .add(QStringLiteral("channel_id"), QStringLiteral("chan-geral"))
            .add(QStringLiteral("sender_id"), QStringLiteral("pessoa%1@vesk.test").arg(i % 50))
            .add(QStringLiteral("timestamp"), qint64(1700000000000) + i)
            .add(QStringLiteral("payload"), payload);
        lines.append(envelope.toJson());
    }
    return lines;
}

double rate(qsizetype count, qint64 ns)
{
    return ns > 0 ? double(count) * 1e9 / double(ns) : 0;
}

// Frames of many lines through a real socket into the client's signal; nothing when the client did
// not connect or not every message came out.
std::optional<double> endToEnd(const QByteArrayList &lines)
{
    fakes::FakeChatServer server;
    server.addToken(
        QStringLiteral("bench"),
        {QStringLiteral("ana@vesk.test"), QStringLiteral("ana@vesk.test"), QStringLiteral("Ana")});
    if (!server.listen())
        return std::nullopt;
    ZorpServerClient client([] { return std::optional<QString>(QStringLiteral("bench")); }, server.baseUrl(),
                            {});
    if (!QCoro::waitFor(client.connect(std::nullopt, QStringLiteral("ana@vesk.test"), QStringLiteral("Ana"))))
        return std::nullopt;
    QCoreApplication::processEvents();
    QStringList frames;
    constexpr int perFrame = 1000;
    for (qsizetype i = 0; i < lines.size(); i += perFrame)
        frames.append(QString::fromUtf8(lines.mid(i, perFrame).join('\n')));

    qsizetype received = 0;
    QObject::connect(&client, &ZorpServerClient::onMessage,
                     [&received](const MessageEntity &) { ++received; });
    QElapsedTimer timer;
    timer.start();
    for (const QString &frame : frames)
        server.sendToAll(frame);
    while (received < lines.size() && timer.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (received != lines.size())
        return std::nullopt;
    return rate(received, timer.nsecsElapsed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100'000;
    const QByteArrayList lines = makeLines(count);
    const ChatIdentity identity {QStringLiteral("ana@vesk.test"), QStringLiteral("Ana"), QStringLiteral("🐕")};

    // The two are timed in turns a thousand lines at a time, so a busy stretch of the machine weighs on
    // both alike; each round gives a ratio, and the verdict takes the median of the rounds'.
    constexpr int rounds = 7;
    constexpr int perChunk = 1000;
    QList<QByteArrayList> chunks;
    QByteArrayList chunkFrames;
    for (qsizetype i = 0; i < lines.size(); i += perChunk) {
        chunks.append(lines.mid(i, perChunk));
        chunkFrames.append(chunks.last().join('\n'));
    }
    QElapsedTimer timer;
    std::vector<double> ratios;
    double bare = 0;
    double decoded = 0;
    qsizetype messages = 0;
    for (int round = 0; round < rounds; ++round) {
        qint64 bareNs = 0;
        qint64 decodedNs = 0;
        qsizetype objects = 0;
        messages = 0;
        for (qsizetype c = 0; c < chunks.size(); ++c) {
            timer.start();
            for (const QByteArray &line : chunks.at(c))
                objects += QJsonDocument::fromJson(line).isObject() ? 1 : 0;
            bareNs += timer.nsecsElapsed();
            timer.start();
            for (const QByteArrayView line : ZorpInboundDecoder::splitFrame(chunkFrames.at(c))) {
                const ZorpInboundDecoder::Result result = ZorpInboundDecoder::decodeLine(line, identity);
                if (result.event && result.event->family == InboundFamily::message)
                    ++messages;
            }
            decodedNs += timer.nsecsElapsed();
        }
        bare = std::max(bare, rate(objects, bareNs));
        decoded = std::max(decoded, rate(messages, decodedNs));
        ratios.push_back(double(bareNs) / double(std::max<qint64>(decodedNs, 1)));
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    if (messages != count)
        return notMeasured("bench_ingest", "the decoder did not dispatch every line as a message");
    const std::optional<double> delivered = endToEnd(lines);
    if (!delivered)
        return notMeasured("bench_ingest", "the connected client did not deliver every message");

    std::printf("bench_ingest: %d chat_message lines\n", count);
    std::printf("  bare QJsonDocument::fromJson   %10.0f msgs/s\n", bare);
    std::printf("  decode + dispatch              %10.0f msgs/s   ratio %.2f, median of %d rounds in turns "
                "(%.2f to %.2f; goal >= 0.50)%s\n",
                decoded, ratio, rounds, ratios.front(), ratios.back(), verdict(ratio >= 0.5));
    std::printf("  socket to onMessage, 1000/frame %9.0f msgs/s   ratio %.2f\n", *delivered,
                bare > 0 ? *delivered / bare : 0);
    return benchStatus();
}
