// Message timeline: a conversation of 10 000 mixed messages opened in the list (an 890 x 720 window,
// offscreen), scrolled and appended to, through the real chat controller's handlers. Open ends when a
// paint has drawn the channel's last rows; every scroll step must move the rows and paint them, and the
// appended messages must all be rows, the newest painted at the end. Outside the timed parts, grabs of
// the viewport must show it in pixels: the last row's bubble after opening, a grab after the scroll
// steps that differs from the one before them and the bubble of a row that scrolling brought into view,
// the newest row's after appending. Otherwise the bench fails instead of timing an empty page. A scroll
// step is judged against a repaint of the rows where they stand, the two taken in turns: a step may lay
// out the rows it brings in, and should cost little more than the repaint it ends with.
//
//   bench_timeline   (goals: open < 100 ms, a scroll step at most 1.5 times a repaint, new message
//                     < 1 ms, RSS <= 120 MB)

#include "../bench_chat_stack.h"
#include "../bench_rows.h"
#include "../bench_verdict.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QScrollBar>
#include <cstdio>
#include <optional>

using namespace vesk;

namespace {

const QString kChannel = QStringLiteral("chan-busy");
const QString kWorkspace = QStringLiteral("corp-bench");
// The conversation column of the main window at 1280 px.
constexpr QSize kWindow(890, 720);
// A scroll step against a repaint of the rows where they stand.
constexpr double kScrollGoal = 1.5;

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

// The channel is in a company workspace that is selected, so the list shows its rows.
struct Stack : BenchChatStack
{
    explicit Stack(int held)
    {
        cubit.addCorporateWorkspace(QStringLiteral("Equipe"), kWorkspace);
        ChannelEntity channel;
        channel.id = kChannel;
        channel.name = QStringLiteral("geral");
        channel.scope = kWorkspace;
        Q_EMIT client.onChannelList({channel});
        cubit.selectWorkspace(kWorkspace);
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

// The paint events of the list's viewport, each delivered from here so that its end is known: how
// many came, and when one first drew the list's last row.
class PaintProbe : public QObject
{
public:
    PaintProbe(MessageListView &view, const QElapsedTimer &clock)
        : _view(view)
        , _clock(clock)
    {
        view.viewport()->installEventFilter(this);
    }

    int paints() const { return _paints; }

    // Turns the loop until a paint from now on has drawn the last row; the clock's time at the end of
    // that paint, or nothing after 5 s.
    std::optional<qint64> waitForLastRow()
    {
        _lastRowAtNs.reset();
        QElapsedTimer waited;
        waited.start();
        while (!_lastRowAtNs && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return _lastRowAtNs;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || _inPaint)
            return false;
        const QRect area = static_cast<QPaintEvent *>(event)->rect();
        _inPaint = true;
        QCoreApplication::sendEvent(watched, event);
        _inPaint = false;
        ++_paints;
        const int last = _view.rowCount() - 1;
        const int top = _view.scrollValue() + area.top();
        const int bottom = _view.scrollValue() + area.bottom();
        // Only the first: a later paint of a small part (a spinner) draws no last row.
        if (!_lastRowAtNs && last >= 0 && _view.rowTop(last) <= bottom
            && _view.rowTop(last) + _view.rowHeight(last) > top)
            _lastRowAtNs = _clock.nsecsElapsed();
        return true;
    }

private:
    MessageListView &_view;
    const QElapsedTimer &_clock;
    int _paints = 0;
    std::optional<qint64> _lastRowAtNs;
    bool _inPaint = false;
};

// The first of someone else's texts from the middle of the view down: one that scrolling brought in.
int incomingTextInView(MessageListView &view)
{
    const int bottom = view.scrollValue() + view.viewport()->height();
    for (int row = view.rowAt(view.scrollValue() + view.viewport()->height() / 2);
         row >= 0 && row < view.rowCount() && view.rowTop(row) < bottom; ++row) {
        const MessageEntity &m = view.messages()->message(row);
        if (!m.isMine && m.type == MessageType::text)
            return row;
    }
    return -1;
}

struct Result
{
    double openMs = 0;
    double scrollMs = 0;
    double repaintMs = 0;
    double appendMs = 0;
    int openPaints = 0;
    int scrollPaints = 0;
    int appendPaints = 0;
};

// Measures the list holding `held` messages; nothing (and a line saying why) when the list did not
// draw what is timed.
std::optional<Result> run(int held)
{
    Stack stack(held);
    if (!stack.cubit.state().currentChannel() || stack.cubit.state().currentChannel()->id != kChannel) {
        std::fprintf(stderr, "bench_timeline: the channel is not the open one\n");
        return std::nullopt;
    }
    Result result;
    QElapsedTimer timer;
    timer.start();
    ChannelMessageList list(stack.cubit, {});
    PaintProbe probe(*list.view(), timer);
    list.resize(kWindow);
    list.show();
    const std::optional<qint64> openedAtNs = probe.waitForLastRow();
    if (!openedAtNs) {
        std::fprintf(stderr,
                     "bench_timeline: the list never painted the channel's last rows (page %d, %d rows, "
                     "%d paints, view %dx%d)\n",
                     int(list.page()), list.view()->rowCount(), probe.paints(), list.view()->width(),
                     list.view()->height());
        return std::nullopt;
    }
    result.openMs = double(*openedAtNs) / 1e6;
    result.openPaints = probe.paints();
    // Every last row here is someone else's text.
    if (const int bubble = bubblePixels(*list.view(), held - 1); bubble < kBubblePixels) {
        std::fprintf(stderr, "bench_timeline: a grab of the last row shows %d pixels of its bubble\n",
                     bubble);
        return std::nullopt;
    }
    if (list.page() != ChannelMessageList::Page::messages || list.view()->rowCount() != held) {
        std::fprintf(stderr, "bench_timeline: the list shows page %d with %d rows, not %d messages\n",
                     int(list.page()), list.view()->rowCount(), held);
        return std::nullopt;
    }

    // Wheel-sized steps upwards, each moving the rows and repainted at once, in turns with a repaint of
    // the rows where they stand: the baseline a step is judged against.
    constexpr int kSteps = 60;
    QScrollBar *bar = list.view()->verticalScrollBar();
    const QImage beforeSteps = grabOf(list.view()->viewport());
    qint64 stepsNs = 0;
    qint64 repaintsNs = 0;
    int stepPaints = 0;
    for (int i = 0; i < kSteps; ++i) {
        timer.restart();
        list.view()->viewport()->repaint();
        repaintsNs += timer.nsecsElapsed();
        const int from = bar->value();
        const int painted = probe.paints();
        timer.restart();
        bar->setValue(from - 120);
        list.view()->viewport()->repaint();
        stepsNs += timer.nsecsElapsed();
        if (bar->value() == from || probe.paints() == painted) {
            std::fprintf(stderr, "bench_timeline: scroll step %d %s\n", i,
                         bar->value() == from ? "did not move the list" : "painted nothing");
            return std::nullopt;
        }
        stepPaints += probe.paints() - painted;
    }
    result.scrollMs = double(stepsNs) / 1e6 / kSteps;
    result.repaintMs = double(repaintsNs) / 1e6 / kSteps;
    result.scrollPaints = stepPaints;
    if (grabOf(list.view()->viewport()) == beforeSteps) {
        std::fprintf(stderr, "bench_timeline: a grab after the scroll steps is the one before them\n");
        return std::nullopt;
    }
    const int scrolledIn = incomingTextInView(*list.view());
    if (const int bubble = scrolledIn < 0 ? 0 : bubblePixels(*list.view(), scrolledIn);
        bubble < kBubblePixels) {
        std::fprintf(stderr,
                     "bench_timeline: a grab of a row scrolled into view shows %d pixels of its bubble\n",
                     bubble);
        return std::nullopt;
    }

    list.view()->jumpToBottom();
    if (!probe.waitForLastRow()) {
        std::fprintf(stderr, "bench_timeline: the list did not come back to its last rows\n");
        return std::nullopt;
    }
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
    if (list.view()->rowCount() != held + fresh.size()) {
        std::fprintf(stderr, "bench_timeline: %d rows after appending %d to %d\n", list.view()->rowCount(),
                     int(fresh.size()), held);
        return std::nullopt;
    }
    // A burst this long outruns the list's following of the end (it follows only within 350 px of
    // it), so the newest row is brought into view before it must paint.
    const int paintsBeforeAppend = probe.paints();
    list.view()->jumpToBottom();
    if (!probe.waitForLastRow()) {
        std::fprintf(
            stderr,
            "bench_timeline: the appended messages never reached the screen (%d rows, scrolled to %d "
            "of %d, %d paints)\n",
            list.view()->rowCount(), list.view()->scrollValue(), list.view()->maxScroll(),
            probe.paints() - paintsBeforeAppend);
        return std::nullopt;
    }
    result.appendPaints = probe.paints() - paintsBeforeAppend;
    if (const int bubble = bubblePixels(*list.view(), list.view()->rowCount() - 1); bubble < kBubblePixels) {
        std::fprintf(stderr, "bench_timeline: a grab of the newest row shows %d pixels of its bubble\n",
                     bubble);
        return std::nullopt;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tulvane::TulvaneTheme::install();
    // Warm-up: fonts and glyph caches.
    const std::optional<Result> warm = run(200);
    const std::optional<Result> small = warm ? run(1000) : std::nullopt;
    const std::optional<Result> large = small ? run(10000) : std::nullopt;
    if (!large)
        return notMeasured("bench_timeline",
                           "the list did not show the channel's rows, so nothing was timed");
    const double rss = rssMb();
    std::printf("a %dx%d list, its last rows' bubbles seen in a grab of it\n", kWindow.width(),
                kWindow.height());
    std::printf("open   1 000: %7.2f ms   10 000: %7.2f ms  (goal < 100 ms)%s   paints %d, %d\n",
                small->openMs, large->openMs, verdict(large->openMs < 100), small->openPaints,
                large->openPaints);
    const double scrollRatio = large->scrollMs / large->repaintMs;
    std::printf("scroll 1 000: %7.2f ms   10 000: %7.2f ms per step, a repaint in turns %.2f ms: ratio %.2f "
                "(goal <= %.1f)%s   paints %d, %d\n",
                small->scrollMs, large->scrollMs, large->repaintMs, scrollRatio, kScrollGoal,
                verdict(scrollRatio <= kScrollGoal), small->scrollPaints, large->scrollPaints);
    std::printf(
        "append 1 000: %7.3f ms   10 000: %7.3f ms  (goal < 1 ms)%s   ratio %.2fx, then paints %d, %d\n",
        small->appendMs, large->appendMs, verdict(large->appendMs < 1), large->appendMs / small->appendMs,
        small->appendPaints, large->appendPaints);
    std::printf(
        "open_ms=%.1f scroll_ratio=%.2f append_ms=%.3f rss_mb=%.0f  goals: open_ms<100 scroll_ratio<=%.1f "
        "append_ms<1 rss_mb<=120%s\n",
        large->openMs, scrollRatio, large->appendMs, rss, kScrollGoal, verdict(rss <= 120));
    return benchStatus();
}
