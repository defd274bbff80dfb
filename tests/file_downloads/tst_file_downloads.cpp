// A file card's download, clicked in a real message list over the chat fake: its progress on the card
// while bytes are held back, a cancel, a server that closes mid-body and a disk too small for the file
// leaving no file (the full disk named on the card and in the notice), and a finished download opened
// again from the same file.
#include "core/services/authenticated_media.h"
#include "fakes/http_fake_server.h"
#include "features/chat/presentation/widgets/timeline/bubble_delegate.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/timeline_texts.h"
#include "support/screen_artifacts.h"
#include "support/small_file_system.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_theme.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace std::chrono_literals;
using fakes::HttpFakeServer;
using Phase = FileDownloadState::Phase;
using vesk::testing::TimelineStack;

namespace {

constexpr int kPatienceMs = 60'000;
constexpr int kEarlier = 12;
const QString kPath = QStringLiteral("/uploads/Relatório 2026 ✅.pdf");
// 48 pieces of 64 KiB: 3 MiB, as a phone's PDF scan.
constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kSize = 48 * kPiece;
// A recording of a meeting, in 50 pieces.
constexpr qint64 kLargePiece = 2 * 1024 * 1024;
constexpr qint64 kLargeSize = 50 * kLargePiece;

QByteArray fileBody(qint64 size)
{
    QByteArray body;
    for (int i = 0; body.size() < kSize; ++i)
        body += QByteArray::number(i * 7919).rightJustified(16, '-');
    body = body.repeated(int((size + kSize - 1) / kSize));
    body.truncate(size);
    return body;
}

struct Cards
{
    // The downloads go to a folder of the test's, or to `cacheFolder`.
    explicit Cards(const QString &cacheFolder = {})
        : cachePath(cacheFolder.isEmpty() ? cache.path() : cacheFolder)
    {
        tulvane::TulvaneTheme::install();
        TimelineServices services;
        services.media = &media;
        services.chatServer = stack.serverUrl();
        services.openUrl = [this](const QUrl &address) {
            opened.append(address);
            return true;
        };
        list = std::make_unique<ChannelMessageList>(stack.cubit, ChannelMessageList::Options {}, services);
        // The window's smallest size: the narrowest card.
        list->resize(360, 600);
        list->show();
    }
    // Bia's file at `kPath`, of `size` bytes, after a morning's talk that fills more than the list, so
    // its scroll bar narrows the cards as in the window.
    bool receiveFile(qint64 size)
    {
        for (int i = 0; i < kEarlier; ++i)
            stack.incoming(QStringLiteral("m%1").arg(i),
                           QStringLiteral("Bom dia! Segue a ata da reunião nº %1 🙂").arg(i));
        const QString address = stack.serverUrl().resolved(QUrl(kPath)).toString(QUrl::FullyEncoded);
        stack.incoming(QStringLiteral("f1"), QStringLiteral("Relatório 2026 ✅.pdf"),
                       {{QStringLiteral("kind"), QStringLiteral("file")},
                        {QStringLiteral("attachment_name"), QStringLiteral("Relatório 2026 ✅.pdf")},
                        {QStringLiteral("attachment_size"), size},
                        {QStringLiteral("attachment_url"), address}});
        // The newest message is in view, as the conversation follows what arrives.
        return stack.waitCount(kEarlier + 1) && QTest::qWaitFor([this] { return row() >= 0; }, kPatienceMs)
            && QTest::qWaitFor(
                   [this] {
                       return list->view()->isAtBottom()
                           && list->view()->viewport()->rect().contains(cardInView());
                   },
                   kPatienceMs);
    }
    int row() const { return list->filtered()->rowOf(QStringLiteral("f1")); }
    const RowLayout &layout() const { return list->view()->layoutFor(row()); }
    FileDownloadState card() const { return list->view()->paintStateFor(row()).download; }
    // The card's second line as drawn.
    QString cardLine() const { return BubbleDelegate::fileLine(layout(), card()); }
    void clickButton()
    {
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->view()->toViewport(row(), layout().download.center()));
    }
    QRect cardInView() const
    {
        return QRect(list->view()->toViewport(row(), layout().fileCard.topLeft()), layout().fileCard.size());
    }
    // The card as drawn, in row coordinates.
    QImage grabCard() const { return list->view()->viewport()->grab(cardInView()).toImage(); }
    QStringList cachedFiles() const
    {
        QStringList files;
        QDirIterator it(cachePath, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
    std::optional<QString> notice() const
    {
        const auto &current = tulvane::TulvaneOverlay::of(list.get()).snackbars()->current();
        return current ? std::optional<QString>(current->text) : std::nullopt;
    }

    TimelineStack stack;
    QTemporaryDir cache;
    QString cachePath;
    // A held download is cut by nothing but a cancel within the test's patience.
    AuthenticatedMedia media {stack.http, stack.session(), stack.serverUrl(), cachePath, 300s};
    QList<QUrl> opened;
    std::unique_ptr<ChannelMessageList> list;
};

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
}

// The card's progress bar, read from a grab at any scale: how far along its track the accent reaches
// (0 to 1), or -1 when no bar is drawn.
qreal barFill(const QImage &card)
{
    const qreal scale = card.devicePixelRatio();
    const int y = qRound((card.height() / scale - 5.5) * scale);
    int track = 0;
    int filled = 0;
    for (int x = qRound(10 * scale); x < card.width() - qRound(10 * scale); ++x) {
        const QColor pixel = card.pixelColor(x, y);
        if (near(pixel, tulvane::colors::accent))
            ++filled;
        if (near(pixel, tulvane::colors::accent) || near(pixel, tulvane::colors::border))
            ++track;
    }
    return track < card.width() / 2 ? -1 : qreal(filled) / qreal(track);
}

} // namespace

class TestFileDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void downloadShowsOnItsCard_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("piece");
        QTest::addColumn<qint64>("heldAfter");
        // The card's second line while the download is held.
        QTest::addColumn<QString>("heldLine");
        QTest::addColumn<qint64>("closedAfter");
        // The downloads disk's size; 0 for an ordinary folder.
        QTest::addColumn<qint64>("disk");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<Phase>("ending");
        // The card's second line after a failure, and the notice that tells it.
        QTest::addColumn<QString>("failedLine");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("opens");
        const QString noFile = QStringLiteral("⚠️ Não foi possível abrir o arquivo.");
        QTest::newRow("whole") << kSize << kPiece << qint64(-1) << QString() << qint64(-1) << qint64(0)
                               << false << Phase::none << QString() << QString() << true;
        QTest::newRow("held halfway, then cancelled")
            << kSize << kPiece << 24 * kPiece << QStringLiteral("1.5 MB de 3.0 MB (50%)") << qint64(-1)
            << qint64(0) << true << Phase::none << QString() << QString() << false;
        // The whole of the longest line does not fit the narrowest card: the share and the size do.
        QTest::newRow("100 MB held halfway, then cancelled")
            << kLargeSize << kLargePiece << 25 * kLargePiece << QStringLiteral("50% de 100.0 MB")
            << qint64(-1) << qint64(0) << true << Phase::none << QString() << QString() << false;
        QTest::newRow("server closes mid-body")
            << kSize << kPiece << qint64(-1) << QString() << 24 * kPiece << qint64(0) << false
            << Phase::failed << QStringLiteral("Falha no download") << noFile << false;
        QTest::newRow("larger than the free space")
            << kSize << kPiece << qint64(-1) << QString() << qint64(-1) << qint64(1024 * 1024) << false
            << Phase::failed << QStringLiteral("Sem espaço em disco")
            << QStringLiteral("Sem espaço em disco: o arquivo não foi baixado.") << false;
    }

    void downloadShowsOnItsCard()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, piece);
        QFETCH(qint64, heldAfter);
        QFETCH(QString, heldLine);
        QFETCH(qint64, closedAfter);
        QFETCH(qint64, disk);
        QFETCH(bool, cancel);
        QFETCH(Phase, ending);
        QFETCH(QString, failedLine);
        QFETCH(QString, told);
        QFETCH(bool, opens);
        std::optional<testsupport::SmallFileSystem> smallDisk;
        if (disk > 0) {
            smallDisk.emplace(disk);
            if (!smallDisk->isMounted())
                QSKIP("a disk too small for the file is a tmpfs, which only root can mount");
        }
        Cards c(smallDisk ? smallDisk->path() : QString());
        QVERIFY(c.stack.signInAndOpen());
        HttpFakeServer::StreamedReply answer;
        answer.body = fileBody(size);
        answer.chunkSize = piece;
        answer.interval = 20ms;
        answer.stallAfter = heldAfter;
        answer.closeAfter = closedAfter;
        c.stack.server().http().setStreamedReply(kPath, answer);
        QVERIFY(c.receiveFile(size));
        QCOMPARE(c.card().phase, Phase::none);
        QCOMPARE(c.cardLine(), timeline::formatFileSize(size));
        QCOMPARE(barFill(c.grabCard()), -1);

        c.clickButton();
        if (heldAfter >= 0) {
            // Held back at half: the card says so, in its state, its bar and its button.
            QTRY_VERIFY_WITH_TIMEOUT(c.card().received == heldAfter, kPatienceMs);
            QCOMPARE(c.card().phase, Phase::running);
            QCOMPARE(c.card().total, size);
            QCOMPARE(c.cardLine(), heldLine);
            QTRY_VERIFY(qAbs(barFill(c.grabCard()) - 0.5) < 0.05);
            // One picture per scale: the twin suite runs beside this one.
            testsupport::ScreenArtifacts::saveScreenshot(
                c.list.get(), QStringLiteral("file_download_halfway_x%1").arg(c.list->devicePixelRatio()));
            QCOMPARE(BubbleDelegate::tooltipAt(c.layout(), c.list->view()->messages()->message(c.row()),
                                               c.layout().download.center(),
                                               c.list->view()->paintStateFor(c.row())),
                     QStringLiteral("Cancelar download"));
        }
        if (cancel) {
            c.clickButton();
            // Back to its download button at once, and the transfer really stops.
            QCOMPARE(c.card().phase, Phase::none);
            QCOMPARE(barFill(c.grabCard()), -1);
            QTRY_VERIFY_WITH_TIMEOUT(c.stack.server().http().streamsCutShort().contains(kPath), kPatienceMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(c.card().phase == ending && (!opens || !c.opened.isEmpty()), kPatienceMs);
        // Whatever else had to happen happened by then: the file handed over or the failure told.
        QTRY_VERIFY_WITH_TIMEOUT(opens || cancel || c.notice(), kPatienceMs);

        if (opens) {
            QCOMPARE(c.opened.size(), 1);
            QFile kept(c.opened.first().toLocalFile());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), answer.body);
            QCOMPARE(c.cachedFiles(), QStringList {kept.fileName()});
            // Opened again: the same file, with no second request.
            c.clickButton();
            QTRY_COMPARE(c.opened.size(), 2);
            QCOMPARE(c.opened.last(), c.opened.first());
            QCOMPARE(c.stack.server().http().requestsTo(kPath).size(), 1);
            QCOMPARE(c.card().phase, Phase::none);
        } else {
            // Nothing kept under the file's name nor beside it, once the download has let go of it.
            QTRY_COMPARE(c.cachedFiles(), QStringList());
            QVERIFY(c.opened.isEmpty());
        }
        if (ending == Phase::failed) {
            QCOMPARE(c.cardLine(), failedLine);
            QCOMPARE(c.notice(), std::optional<QString>(told));
        }
        if (cancel)
            QCOMPARE(c.notice(), std::nullopt);
    }
};

QTEST_MAIN(TestFileDownloads)
#include "tst_file_downloads.moc"
