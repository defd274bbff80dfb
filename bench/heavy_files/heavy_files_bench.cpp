// Heavy files and pictures: the signed-in main window on the chat and account fakes sends a 40 MB file
// through the composer's sender, opens it again as a file received (downloaded through the client's
// media download), and shows a 12 MB phone photo of the open channel in the full view of a 3840 × 2160
// window, then closes it. Each step must show what it drove, or the bench stops with NOT MEASURED: the
// file's bubble in a grab of the list and the whole file on the server, the downloaded file whole on
// disk, the full view's picture at the size it fits in, as a photo in a grab of it, and the view gone.
// A warm-up round of the same steps with a 1 MB file and a 1 MB photo runs first, so that what the
// first use of each path keeps for the run (the HTTP thread, decoders, the full view's classes) is in
// the figure before. Resident memory is printed before the heavy rounds and after each, once the
// client has handed back what it frees (its own trim, a second after a heavy transfer or picture; the
// bench trims nothing); the goal is that it comes back within 10 MB of before, and a miss exits with 1.
// Last, a 100 MB file the chat fake sends in pieces is downloaded as a file received, proved whole by
// its size and hash; the peak resident memory while it came, against the resident before it, must stay
// within 20 MB (the fake's copy of the file is in the figure before), or it misses and exits with 1.
//
//   bench_heavy_files [rounds]   (default 3; the suite runs 1)

#include "../bench_pixels.h"
#include "../bench_rows.h"
#include "../bench_steps.h"
#include "../bench_verdict.h"
#include "app_scope.h"
#include "core/process_setup.h"
#include "core/services/authenticated_media.h"
#include "fakes/demo_seed.h"
#include "fakes/synthetic_picture.h"
#include "fakes/task_wait.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/channel_tabbed_body.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/composer/attachment_sender.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>

using namespace vesk;
using fakes::DemoSeed;

namespace {

constexpr int kDefaultRounds = 3;
constexpr double kGoalMb = 10.0;
constexpr qint64 kHeavyFileBytes = 40ll * 1000 * 1000;
constexpr qint64 kWarmUpFileBytes = 1000 * 1000;
constexpr qint64 kLargeDownloadBytes = 100ll * 1000 * 1000;
constexpr double kDownloadPeakGoalMb = 20.0;
// A 12 MB phone photo (noise, so that it stays that heavy), and a 1 MB one for the warm-up.
constexpr QSize kHeavyPhoto(3696, 2772);
constexpr QSize kWarmUpPhoto(900, 600);
constexpr QSize kWindow(1280, 720);
constexpr QSize kLargeWindow(3840, 2160);
constexpr int kPhotoColours = 1000;
// How long a step may take before the round fails: far above its slowest honest run, since a crowded
// machine makes a 40 MB transfer or a 12 MB decode slower, never wrong. Each wait ends when its
// condition holds.
constexpr int kPatienceMs = 300'000;
const QString kBrunoEmail = QStringLiteral("bruno@vesk.local");

// `size` bytes of noise written to `path` a megabyte at a time; their SHA-256.
QByteArray writeNoise(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator noise {quint32(size)};
    for (qint64 written = 0; written < size; written += chunk.size()) {
        chunk.resize(int(std::min<qint64>(chunk.size(), size - written)));
        noise.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        hash.addData(chunk);
        file.write(chunk);
    }
    return hash.result();
}

// The process's resident memory as the client leaves it: once the hand-back of freed pages it has due
// (a second after its last heavy transfer or picture) has run. Nothing is trimmed here.
double clientResidentMb()
{
    require(QTest::qWaitFor([] { return !ProcessSetup::returningFreedMemorySoon(); }, kPatienceMs),
            QStringLiteral("the client's hand-back of freed memory never ran"));
    return residentMb(false);
}

// `size` bytes of noise in memory.
QByteArray noise(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator {quint32(size)};
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Starts the process's peak resident memory (VmHWM) again from what it holds now.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

class HeavyFiles
{
public:
    bool start()
    {
        if (!_folder.isValid())
            return false;
        harness.service.chat().http().setReply(
            QStringLiteral("/uploads/foto-leve.jpg"),
            {200, fakes::SyntheticPicture::noise(kWarmUpPhoto, "JPEG"), "image/jpeg", {}, {}});
        harness.service.chat().http().setReply(
            QStringLiteral("/uploads/foto-celular.jpg"),
            {200, fakes::SyntheticPicture::noise(kHeavyPhoto, "JPEG"), "image/jpeg", {}, {}});
        QObject::connect(&harness.service.chat(), &fakes::FakeChatServer::clientConnected,
                         [this](int connection) { _connection = connection; });
        if (!harness.start(QLatin1String(MainWindowHarness::kAna), kWindow))
            return false;
        chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        if (!harness.waitForState([](const ChatState &s) { return !s.currentWorkspaceChannels().isEmpty(); },
                                  kPatienceMs))
            return false;
        for (const ChannelEntity &channel : chat().state().currentWorkspaceChannels()) {
            if (channel.type == ChannelType::text) {
                chat().selectChannel(channel.id);
                break;
            }
        }
        return harness.waitForHistory();
    }

    // The steps with a 1 MB file and a 1 MB photo.
    void warmUp()
    {
        round(QStringLiteral("aquecimento"), kWarmUpFileBytes, QStringLiteral("/uploads/foto-leve.jpg"));
    }
    // The steps with a 40 MB file and a 12 MB photo.
    void heavy(int index)
    {
        round(QStringLiteral("rodada-%1").arg(index), kHeavyFileBytes,
              QStringLiteral("/uploads/foto-celular.jpg"));
    }

    // The 100 MB file received and opened, as its card's button fetches it; the peak resident memory
    // while it came, in MB above the resident before it.
    double largeDownloadPeakMb()
    {
        const QString path = QStringLiteral("/uploads/grande-100mb.bin");
        fakes::HttpFakeServer::StreamedReply answer;
        answer.body = noise(kLargeDownloadBytes);
        answer.chunkSize = 256 * 1024;
        const QByteArray expected = QCryptographicHash::hash(answer.body, QCryptographicHash::Sha256);
        harness.service.chat().http().setStreamedReply(path, answer);
        const QString url = harness.service.chat().baseUrl().resolved(QUrl(path)).toString();

        const double before = clientResidentMb();
        std::printf("before the 100 MB download: %.1f MB resident\n", before);
        require(resetPeakResident(), QStringLiteral("the peak resident memory cannot be started again"));
        const std::optional<std::optional<QString>> file = fakes::waitTask(
            harness.scope().authenticatedMedia().downloadToCache(url, QStringLiteral("download")),
            kPatienceMs);
        const double peak = double(processStatusBytes("VmHWM:")) / (1024.0 * 1024.0);
        require(file && *file && QFileInfo(**file).size() == kLargeDownloadBytes
                    && fileHash(**file) == expected,
                QStringLiteral("the 100 MB download is not the whole file"));
        QFile::remove(**file);
        return peak - before;
    }

    MainWindowHarness harness;

private:
    ChatCubit &chat() const { return harness.chat(); }
    ChannelMessageList *list() const
    {
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        return view->findChild<ChannelTabbedBody *>()->list(ChannelTabbedBody::Chat);
    }

    void round(const QString &name, qint64 fileBytes, const QString &photoPath)
    {
        const QString stored = sendFile(name + QStringLiteral(".bin"), fileBytes);
        openReceivedFile(stored);
        showPhotoFullView(name, photoPath);
        // What the fakes hold of the round is theirs, not the client's.
        harness.service.chat().files().store(stored, {});
        harness.service.chat().http().clearRequests();
        harness.service.chat().clearReceived();
    }

    // The file sent as the composer sends a chosen file; its stored name.
    QString sendFile(const QString &fileName, qint64 bytes)
    {
        const QString path = _folder.filePath(fileName);
        const QByteArray hash = writeNoise(path, bytes);
        require(!hash.isEmpty(), QStringLiteral("the file to send was not written"));
        const std::optional<Outcome<Done>> sent = fakes::waitTask(
            AttachmentSender::send(&chat(), &harness.window(), AttachmentSender::fromLocalFile(path)),
            kPatienceMs);
        QFile::remove(path);
        require(sent && sent->ok(), fileName + QStringLiteral(": the upload did not succeed"));
        const QString stored = harness.service.chat().files().lastStoredName();
        const QByteArray onServer = harness.service.chat().files().file(stored);
        require(onServer.size() == bytes
                    && QCryptographicHash::hash(onServer, QCryptographicHash::Sha256) == hash,
                fileName + QStringLiteral(": the server does not hold the whole file"));
        QString id;
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        const MessageList messages = s.currentMessages();
                        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
                            if (messages.at(i).isMine && messages.at(i).attachmentName == fileName
                                && !messages.at(i).id.startsWith(QLatin1String("local"))) {
                                id = messages.at(i).id;
                                return true;
                            }
                        }
                        return false;
                    },
                    kPatienceMs),
                fileName + QStringLiteral(": the sent file never became a message"));
        MessageListView *view = list()->view();
        require(QTest::qWaitFor([&] { return list()->filtered()->rowOf(id) >= 0; }, kPatienceMs),
                fileName + QStringLiteral(": the sent file is no row"));
        view->jumpToBottom();
        const int row = list()->filtered()->rowOf(id);
        const QRect area(0, view->rowTop(row) - view->scrollValue(), view->viewport()->width(),
                         view->rowHeight(row));
        require(coloursIn(grabOf(view->viewport(), area)) >= 16,
                fileName + QStringLiteral(": a grab of the list shows nothing drawn for the sent file"));
        return stored;
    }

    // The stored file fetched as a file received is before it is opened.
    void openReceivedFile(const QString &stored)
    {
        const QByteArray expected = QCryptographicHash::hash(harness.service.chat().files().file(stored),
                                                             QCryptographicHash::Sha256);
        const QString url = harness.service.chat()
                                .baseUrl()
                                .resolved(QUrl(QStringLiteral("/uploads/") + stored))
                                .toString();
        const std::optional<std::optional<QString>> file = fakes::waitTask(
            harness.scope().authenticatedMedia().downloadToCache(url, QStringLiteral("download")),
            kPatienceMs);
        require(file && *file && fileHash(**file) == expected,
                stored + QStringLiteral(": the download is not the whole file"));
        QFile::remove(**file);
    }

    // A message of Bruno's with the photo at `path`, its picture drawn in the list, opened in the full
    // view of a 3840 × 2160 window, drawn whole there, and closed.
    void showPhotoFullView(const QString &name, const QString &path)
    {
        const QString id = QStringLiteral("foto-") + name;
        const QUrl address
            = harness.service.chat().baseUrl().resolved(QUrl(path + QStringLiteral("?m=") + id));
        harness.service.chat().sendTo(
            _connection,
            testing::frame(QStringLiteral("chat_message"),
                           QJsonObject {{"id", id},
                                        {"sender_name", "Bruno Costa"},
                                        {"sender_avatar", "🐻"},
                                        {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)},
                                        {"kind", "image"},
                                        {"content", "foto.jpg"},
                                        {"attachment_url", address.toString()},
                                        {"attachment_name", "foto.jpg"}},
                           chat().state().selectedChannelId, kBrunoEmail));
        MessageListView *view = list()->view();
        require(QTest::qWaitFor([&] { return list()->filtered()->rowOf(id) >= 0; }, kPatienceMs),
                name + QStringLiteral(": the photo's message is no row"));
        const auto media = [&] {
            const int row = list()->filtered()->rowOf(id);
            return QRect(view->toViewport(row, view->layoutFor(row).media.topLeft()),
                         view->layoutFor(row).media.size());
        };
        view->jumpToBottom();
        require(QTest::qWaitFor([&] { return coloursIn(grabOf(view->viewport(), media())) >= kPhotoColours; },
                                kPatienceMs),
                name + QStringLiteral(": a grab of the list shows no photo where the picture goes"));

        harness.resize(kLargeWindow);
        view->jumpToBottom();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, media().center());
        QPointer<ImageFullView> full;
        require(QTest::qWaitFor(
                    [&] {
                        full = harness.window().findChild<ImageFullView *>();
                        return full && full->isVisible();
                    },
                    kPatienceMs),
                name + QStringLiteral(": the full view did not open"));
        const QSize own = path.contains(QLatin1String("celular")) ? kHeavyPhoto : kWarmUpPhoto;
        const auto shownSize = [&] {
            for (QGraphicsItem *item : full->scene()->items()) {
                if (auto *picture = dynamic_cast<QGraphicsPixmapItem *>(item))
                    return picture->pixmap().size();
            }
            return QSize();
        };
        // Fitted to the view, never past its own pixels; the view fits the thumbnail's shape, a few pixels
        // off the photo's.
        const QSize fitted = own.scaled(full->viewport()->size(), Qt::KeepAspectRatio).boundedTo(own);
        const auto atFittedSize = [&] {
            const QSize shown = shownSize();
            return qAbs(shown.width() - fitted.width()) <= 6 && qAbs(shown.height() - fitted.height()) <= 6;
        };
        require(QTest::qWaitFor([&] { return full && atFittedSize(); }, kPatienceMs),
                name + QStringLiteral(": the full view never held the picture at the size it fits in"));
        const QRect middle(full->rect().center() - QPoint(200, 200), QSize(400, 400));
        require(coloursIn(grabOf(full, middle)) >= kPhotoColours,
                name + QStringLiteral(": a grab of the full view shows no photo"));
        auto *close = harness.window().findChild<QToolButton *>(QStringLiteral("imageFullViewClose"));
        require(close, name + QStringLiteral(": the full view has no close button"));
        close->click();
        require(QTest::qWaitFor([&] { return !full; }, kPatienceMs),
                name + QStringLiteral(": the full view stayed"));
        harness.resize(kWindow);
        require(harness.waitAtRest(), name + QStringLiteral(": the window did not settle"));
    }

    QTemporaryDir _folder;
    int _connection = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The client's allocator setting, made by its first window's start-up, which the harness skips.
    ProcessSetup::separateLargeBlocks();
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : kDefaultRounds;
    if (rounds < 1)
        return notMeasured("bench_heavy_files", "the number of rounds must be 1 or more");
    HeavyFiles session;
    if (!session.start())
        return notMeasured("bench_heavy_files", "the signed-in window did not start");
    std::printf("bench_heavy_files: %d rounds of a 40 MB file sent and opened and a 12 MB photo in the full "
                "view of a %dx%d window, after a warm-up with 1 MB ones\n",
                rounds, kLargeWindow.width(), kLargeWindow.height());
    double before = 0;
    double worst = 0;
    try {
        session.warmUp();
        before = clientResidentMb();
        std::printf("before:   %.1f MB resident\n", before);
        for (int i = 1; i <= rounds; ++i) {
            session.heavy(i);
            const double after = clientResidentMb();
            worst = std::max(worst, after - before);
            std::printf("round %d:  %.1f MB resident (%+.1f MB)\n", i, after, after - before);
            std::fflush(stdout);
        }
    } catch (const NotShown &fault) {
        return notMeasured("bench_heavy_files", fault.what());
    }
    const bool met = worst < kGoalMb;
    std::printf("growth after the heavy rounds: at most %.1f MB (goal within %.0f MB)%s\n", worst, kGoalMb,
                verdict(met));
    double downloadPeak = 0;
    try {
        downloadPeak = session.largeDownloadPeakMb();
    } catch (const NotShown &fault) {
        return notMeasured("bench_heavy_files", fault.what());
    }
    std::printf("peak during a 100 MB download: %+.1f MB over before (goal within %.0f MB)%s\n", downloadPeak,
                kDownloadPeakGoalMb, verdict(downloadPeak < kDownloadPeakGoalMb));
    return benchStatus();
}
