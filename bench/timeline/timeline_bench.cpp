// Message timeline: a conversation of 10 000 mixed messages opened in the list (offscreen), scrolled
// and appended to, through the real chat controller's handlers. Printed, never a pass/fail test.
//
//   bench_timeline   (goals: open < 100 ms, scroll step < 8 ms, new message < 1 ms, RSS <= 120 MB)

#include "../bench_chat_stack.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QScrollBar>
#include <cstdio>

using namespace vesk;

namespace {

const QString kChannel = QStringLiteral("chan-busy");

MessageEntity message(int index, const QDateTime &base)
{
    MessageEntity m;
    m.id = QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
    m.channelId = kChannel;
    m.senderName = QStringLiteral("Pessoa %1").arg((index / 3) % 7);
    m.senderAvatar = QStringLiteral("🐱");
    m.isMine = index % 5 == 0;
    m.timestamp = base.addSecs(qint64(index) * 97);
    m.isRead = true;
    switch (index % 20) {
    case 3:
        m.type = MessageType::image;
        m.content = QStringLiteral("foto.png");
        m.attachmentUrl = QStringLiteral("http://127.0.0.1:1/uploads/foto%1.png").arg(index);
        m.attachmentName = m.content;
        break;
    case 7:
        m.type = MessageType::file;
        m.content = QStringLiteral("relatorio.pdf");
        m.attachmentUrl = QStringLiteral("http://127.0.0.1:1/uploads/relatorio%1.pdf").arg(index);
        m.attachmentName = m.content;
        m.attachmentSize = 123456;
        break;
    case 11:
        m.type = MessageType::audioPtt;
        m.content = QStringLiteral("Mensagem de voz (9s)");
        m.attachmentUrl = QStringLiteral("http://127.0.0.1:1/uploads/ptt_%1.m4a").arg(index);
        m.audioDuration = std::chrono::seconds(9);
        break;
    case 13:
        m.type = MessageType::system;
        m.content = QStringLiteral("call:answered");
        m.audioDuration = std::chrono::seconds(75);
        break;
    case 17:
        m.content = QStringLiteral("Respondendo: concordo com a proposta %1.").arg(index);
        m.replyToId = QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(index - 1, 12, 10, QLatin1Char('0'));
        m.replyToSender = QStringLiteral("Pessoa 2");
        m.replyToContent = QStringLiteral("Podemos fechar a versão hoje?");
        break;
    case 19:
        m.content
            = QStringLiteral(
                  "Mensagem longa %1: revisei o documento inteiro e deixei comentários nas seções de "
                  "arquitetura, testes e implantação; falta só alinhar o cronograma com o time de produto.")
                  .arg(index);
        m.reactions = {{QStringLiteral("👍"), 2}, {QStringLiteral("❤️"), 1}};
        break;
    default:
        m.content = QStringLiteral("Mensagem número %1: bom dia, equipe!").arg(index);
        break;
    }
    return m;
}

struct Stack : BenchChatStack
{

    explicit Stack(int held)
    {
        ChannelEntity channel;
        channel.id = kChannel;
        channel.name = QStringLiteral("geral");
        Q_EMIT client.onChannelList({channel});
        cubit.selectChannel(kChannel);
        ChannelHistoryEvent history {kChannel, {}};
        const QDateTime base = QDateTime::currentDateTime().addDays(-20);
        for (int i = 0; i < held; ++i)
            history.messages.append(message(i, base));
        Q_EMIT client.onChannelHistory(history);
    }
};

double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Result
{
    double openMs = 0;
    double scrollMs = 0;
    double appendMs = 0;
};

Result run(int held)
{
    Stack stack(held);
    Result result;
    QElapsedTimer timer;
    timer.start();
    ChannelMessageList list(stack.cubit, {});
    list.resize(900, 720);
    list.show();
    list.view()->viewport()->repaint();
    result.openMs = double(timer.nsecsElapsed()) / 1e6;

    // Wheel-sized steps upwards, each repainted at once.
    constexpr int kSteps = 60;
    timer.restart();
    for (int i = 0; i < kSteps; ++i) {
        list.view()->verticalScrollBar()->setValue(list.view()->verticalScrollBar()->value() - 120);
        list.view()->viewport()->repaint();
    }
    result.scrollMs = double(timer.nsecsElapsed()) / 1e6 / kSteps;

    list.view()->jumpToBottom();
    QList<MessageEntity> fresh;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 200; ++i) {
        MessageEntity m = message(held + i, now);
        m.type = MessageType::text;
        m.content = QStringLiteral("Nova mensagem %1").arg(i);
        m.timestamp = now;
        m.isMine = false;
        fresh.append(m);
    }
    timer.restart();
    for (const MessageEntity &m : fresh)
        Q_EMIT stack.client.onMessage(m);
    result.appendMs = double(timer.nsecsElapsed()) / 1e6 / fresh.size();
    if (list.view()->rowCount() != held + fresh.size())
        std::fprintf(stderr, "rows lost at %d held\n", held);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tulvane::TulvaneTheme::install();
    run(200); // warm-up: fonts and glyph caches
    const Result small = run(1000);
    const Result large = run(10000);
    const double rss = rssMb();
    std::printf("open   1 000: %7.2f ms   10 000: %7.2f ms\n", small.openMs, large.openMs);
    std::printf("scroll 1 000: %7.2f ms   10 000: %7.2f ms per step\n", small.scrollMs, large.scrollMs);
    std::printf("append 1 000: %7.3f ms   10 000: %7.3f ms   ratio %.2fx\n", small.appendMs, large.appendMs,
                large.appendMs / small.appendMs);
    std::printf("open_ms=%.1f scroll_ms=%.2f append_ms=%.3f rss_mb=%.0f  goals: open_ms<100 scroll_ms<8 "
                "append_ms<1 rss_mb<=120\n",
                large.openMs, large.scrollMs, large.appendMs, rss);
    return 0;
}
