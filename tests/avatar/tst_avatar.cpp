// Guards avatars: a photo fetched once per address with the token only for the chat server, whatever its
// weight, a failed one fetched again after a back-off, the emoji whenever there is no photo, and the
// circle's fill, emoji size and border drawn as asked. Also the image cache's decoding beside the window,
// for avatars and the full picture view alike.
#include "core/services/authenticated_media.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/media_image_cache.h"
#include "core/services/secure_session_storage.h"
#include "fakes/demo_seed.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_chat_server.h"
#include "fakes/gif_writer.h"
#include "fakes/synthetic_picture.h"
#include "features/call/presentation/widgets/call_avatar_circle.h"
#include "features/chat/presentation/views/timeline_picture_hooks.h"
#include "features/chat/presentation/widgets/avatar_widget.h"
#include "features/chat/presentation/widgets/dialogs/forward_target_delegate.h"
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"
#include "features/chat/presentation/widgets/hub/hub_list_model.h"
#include "features/chat/presentation/widgets/hub/hub_row_delegate.h"
#include "features/chat/presentation/widgets/paint_avatar.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "support/phone_photos.h"
#include "support/screen_checks.h"
#include "support/window_stretch.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_theme.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

using namespace vesk;
using fakes::FakeChatServer;
using fakes::HttpFakeServer;
using testsupport::StretchTicks;
using testsupport::WindowStretch;

namespace {

// One chat server with a stored photo, and the client's HTTP client, media headers and image cache.
struct Rig
{
    explicit Rig(bool withToken = true, std::chrono::milliseconds deadline = std::chrono::seconds(15),
                 std::chrono::milliseconds retryAfter = std::chrono::seconds(5))
    {
        QVERIFY(chat.listen());
        chat.files().store(QStringLiteral("avatar-bruno.png"), fakes::DemoSeed::portrait(25));
        http = std::make_unique<HttpClient>(QList<QUrl> {chat.baseUrl()});
        SecureSessionStorage session(folder.filePath(QStringLiteral("session.json")),
                                     std::make_shared<InMemoryDataProtector>());
        if (withToken)
            QVERIFY(QCoro::waitFor(session.replaceSession({{SecureSessionStorage::kAuthToken, "tok-ana"}})));
        media = std::make_unique<AuthenticatedMedia>(*http, session, chat.baseUrl());
        cache = std::make_unique<MediaImageCache>(*http, *media, deadline, retryAfter);
    }

    QList<HttpFakeServer::Request> photoRequests(const QString &path) { return chat.http().requestsTo(path); }

    QTemporaryDir folder;
    FakeChatServer chat;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AuthenticatedMedia> media;
    std::unique_ptr<MediaImageCache> cache;
};

const QString photo = fakes::DemoSeed::photoPath(QStringLiteral("bruno"));

// Turns the event loop with the widget repainted at every turn, as a busy window does, until `shown`
// holds or `deadlineMs` passed; whether it held.
template<typename Condition> bool repaintUntil(QWidget &widget, Condition shown, int deadlineMs)
{
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, &widget, [&widget] { widget.repaint(); });
    frames.start(16);
    QElapsedTimer clock;
    clock.start();
    while (!shown() && clock.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return shown();
}

// `frames` more repaints, each with a turn of the event loop after it.
void repaintFrames(QWidget &widget, int frames)
{
    for (int i = 0; i < frames; ++i) {
        widget.repaint();
        QCoreApplication::processEvents();
    }
}

// The colours in the middle `side` × `side` of `image`.
int coloursInTheMiddle(const QImage &image, int side)
{
    QSet<QRgb> colours;
    const QPoint corner((image.width() - side) / 2, (image.height() - side) / 2);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            colours.insert(image.pixel(corner + QPoint(x, y)));
    }
    return int(colours.size());
}

QImage painted(const AvatarLook &look, int side, MediaImageCache *cache = nullptr)
{
    QImage image(side + 4, side + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(tulvane::colors::black);
    QPainter painter(&image);
    paintAvatar(painter, QRectF(2, 2, side, side), look, cache);
    return image;
}

// A photo of one flat colour no emoji has: where it shows, the photo shows.
constexpr QRgb kPhotoColour = qRgb(255, 0, 255);

int photoPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 230 && c.green() < 30 && c.blue() > 230;
        }
    }
    return count;
}

// A list row painted by `delegate` for the only row of `model`, 300 px wide.
QImage paintedRow(QStyledItemDelegate &delegate, QAbstractItemModel &model)
{
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), QSize(300, delegate.sizeHint(option, model.index(0, 0)).height()));
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(tulvane::colors::page);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

} // namespace

class AvatarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { tulvane::TulvaneTheme::install(); }

    void emptyUrlShowsEmojiWithoutRequest()
    {
        Rig rig;
        AvatarWidget avatar(rig.cache.get(), {QStringLiteral("🐕"), QString(), {}, {}, 1}, 30);
        avatar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&avatar));
        avatar.repaint();
        QVERIFY(!avatar.showsPhoto());
        QVERIFY(rig.chat.http().requests().isEmpty());
        QCOMPARE(avatar.size(), QSize(30, 30));
        QCOMPARE(avatarEmojiPixelSize(30), 15);
        QCOMPARE(avatarEmojiPixelSize(44), 22);
    }

    void photoArrivesOnceWithTheToken()
    {
        Rig rig;
        AvatarWidget avatar(rig.cache.get(), {QStringLiteral("🐻"), photo, {}, {}, 1}, 44);
        avatar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&avatar));
        QVERIFY(QTest::qWaitFor([&] { return avatar.showsPhoto(); }, 20000));
        // A second avatar of the same person and a second size: the same single request.
        AvatarWidget second(rig.cache.get(), {QStringLiteral("🐻"), photo, {}, {}, 1}, 18);
        QVERIFY(second.showsPhoto());
        const auto requests = rig.photoRequests(photo);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("X-Auth-Token"), QByteArray("tok-ana"));
        // Cropped to fill the asked square.
        const QImage image = rig.cache->image(photo, QSize(18, 18));
        QCOMPARE(image.size(), QSize(18, 18));
    }

    void heavyPhotoIsFetchedOnceAndShown_data() { testsupport::addPhonePhotoRows(); }
    void heavyPhotoIsFetchedOnceAndShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, atLeast);
        QVERIFY(bytes.size() >= atLeast);
        Rig rig;
        const QString path = QStringLiteral("/uploads/celular.jpg");
        rig.chat.http().setReply(path, {200, bytes, "image/jpeg", {}, {}});
        // No emoji, so that only the photo can put colour in the circle.
        AvatarWidget avatar(rig.cache.get(), {QString(), path, {}, {}, 1}, 44);
        // Every picture that arrives repaints the avatar, as it does every avatar of the window.
        connect(rig.cache.get(), &MediaImageCache::imageReady, &avatar, [&avatar] { avatar.repaint(); });
        avatar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&avatar));
        QVERIFY(repaintUntil(
            avatar, [&] { return avatar.showsPhoto(); }, 20000));
        // Painted on with the photo there: nothing more is asked.
        repaintFrames(avatar, 30);
        QVERIFY(!rig.cache->isLoading(path));
        QCOMPARE(rig.photoRequests(path).size(), 1);
        // What the circle shows inside its edge is the photo, pixel for pixel.
        const QImage photo = rig.cache->image(path, QSize(44, 44));
        const QImage shown = avatar.grab().toImage();
        for (const QPoint at : {QPoint(22, 22), QPoint(12, 14), QPoint(30, 28), QPoint(15, 31)})
            QCOMPARE(shown.pixelColor(at), photo.pixelColor(at));
    }

    // Every size asked while a heavy photo is on its way is served by its one answer, also the largest
    // kept decoded (past the photo's stand-in), again and again without a new request.
    void sizesAskedWhileLoadingShareOneFetch_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("three avatar sizes") << QList<QSize> {{18, 18}, {44, 44}, {120, 120}};
        QTest::newRow("the largest kept") << QList<QSize> {{30, 30}, MediaImageCache::kKeptBox};
    }
    void sizesAskedWhileLoadingShareOneFetch()
    {
        QFETCH(QList<QSize>, sizes);
        Rig rig;
        const QString path = QStringLiteral("/uploads/grande.png");
        rig.chat.http().setReply(
            path, {200, fakes::SyntheticPicture::noise({1504, 1126}, "PNG"), "image/png", {}, {}});
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        for (const QSize &size : sizes)
            QVERIFY(rig.cache->image(path, size).isNull());
        QVERIFY(ready.wait(20000));
        for (int round = 0; round < 3; ++round) {
            for (const QSize &size : sizes)
                QCOMPARE(rig.cache->image(path, size).size(), size);
        }
        QVERIFY(!rig.cache->isLoading(path));
        QCOMPARE(rig.photoRequests(path).size(), 1);
    }

    // A 6 000 × 6 000 photo is decoded beside the window: from its answer to its picture the window's
    // timer goes on firing, and the decoding's CPU is spent on another thread than the window's.
    void windowAnswersWhileALargePictureDecodes()
    {
        Rig rig;
        const QString path = QStringLiteral("/uploads/ampla.png");
        rig.chat.http().setReply(path, {200, fakes::largePng(), "image/png", {}, {}});
        // From the request to the picture.
        std::optional<WindowStretch> stretch;
        connect(&rig.chat.http(), &HttpFakeServer::requestReceived, this, [&](const QString &asked) {
            if (asked == path && !stretch)
                stretch.emplace();
        });
        QTimer window;
        connect(&window, &QTimer::timeout, this, [&stretch] {
            if (stretch)
                stretch->tick();
        });
        window.start(10);
        QObject viewer;
        QImage answer;
        rig.cache->load(path, MediaImageCache::kKeptBox, MediaImageCache::Fit::within, &viewer,
                        [&](const QImage &picture) {
                            answer = picture;
                            window.stop();
                            stretch->end();
                        });
        QVERIFY(rig.cache->image(path, {120, 120}).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isNull(), 120000);
        QCOMPARE(answer.size(), MediaImageCache::kKeptBox);
        QCOMPARE(rig.cache->image(path, {120, 120}).size(), QSize(120, 120));
        QVERIFY2(stretch->ticks >= 5 && stretch->windowAnswered(), qPrintable(stretch->figures()));
        QCOMPARE(rig.photoRequests(path).size(), 1);
    }

    // The full view of a 6 000 × 6 000 photo on a window that shrinks: its new size decodes from the
    // bytes on hand beside the window, which keeps answering, and until it lands the view shows the
    // picture it had, scaled to the new size.
    void fullViewResizedShowsTheOldSizeMeanwhile()
    {
        Rig rig;
        const QString path = QStringLiteral("/uploads/ampla.png");
        rig.chat.http().setReply(path, {200, fakes::largePng(), "image/png", {}, {}});
        QWidget window;
        window.resize(2400, 2400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The loader the timeline hands the view, watched from the first size asked after the window
        // shrank to its answer.
        bool shrunk = false;
        std::optional<WindowStretch> stretch;
        QList<QSize> answered;
        const ImageLoader cached = cachedImageLoader(*rig.cache);
        const ImageLoader watched = [&](const QString &url, QSize size, QObject *receiver,
                                        std::function<void(std::optional<QImage>)> done) {
            if (shrunk && !stretch)
                stretch.emplace();
            cached(url, size, receiver, [&, done = std::move(done)](std::optional<QImage> picture) {
                if (stretch && !stretch->over)
                    stretch->end();
                answered.append(picture ? picture->size() : QSize());
                done(std::move(picture));
            });
        };
        QImage thumbnail(412, 412, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkGray);
        ImageFullView::show(&window, thumbnail, path, watched);
        auto *full = window.findChild<ImageFullView *>();
        QVERIFY(full);
        const auto item
            = [full] { return dynamic_cast<QGraphicsPixmapItem *>(full->scene()->items().first()); };
        // Larger than anything the cache keeps decoded: a new size is decoded again from the bytes.
        QTRY_VERIFY_WITH_TIMEOUT(item()->pixmap().width() > MediaImageCache::kKeptBox.width(), 120000);
        const QSize first = item()->pixmap().size();
        QCOMPARE(first, answered.last());
        const qsizetype answersBefore = answered.size();

        // At each tick until the new size lands: the picture it had, fitted to the view as it is now.
        QList<QString> meanwhile;
        QImage grabbed;
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, this, [&] {
            if (!stretch || stretch->over)
                return;
            stretch->tick();
            const QSizeF fitted = QSizeF(first).scaled(QSizeF(full->viewport()->size()), Qt::KeepAspectRatio);
            const QSizeF shown = item()->sceneBoundingRect().size();
            if (item()->pixmap().size() != first || qAbs(shown.width() - fitted.width()) > 1.5
                || qAbs(shown.height() - fitted.height()) > 1.5)
                meanwhile << QStringLiteral("%1x%2 shown at %3x%4 in %5x%6")
                                 .arg(item()->pixmap().width())
                                 .arg(item()->pixmap().height())
                                 .arg(shown.width())
                                 .arg(shown.height())
                                 .arg(full->viewport()->width())
                                 .arg(full->viewport()->height());
            if (grabbed.isNull())
                grabbed = full->viewport()->grab().toImage();
        });
        ticks.start(10);
        shrunk = true;
        window.resize(1700, 1700);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), answersBefore + 1, 120000);
        ticks.stop();
        QVERIFY2(stretch->ticks >= 5 && stretch->windowAnswered(), qPrintable(stretch->figures()));
        QVERIFY2(meanwhile.isEmpty(), qPrintable(meanwhile.join(QStringLiteral("; "))));
        // What the view showed meanwhile was the picture, not a blank.
        QVERIFY(!grabbed.isNull());
        QVERIFY2(coloursInTheMiddle(grabbed, 40) > 20,
                 qPrintable(QString::number(coloursInTheMiddle(grabbed, 40))));
        // Then the new size, one to one.
        QCOMPARE(answered.last(),
                 QSizeF(first).scaled(QSizeF(full->viewport()->size()), Qt::KeepAspectRatio).toSize());
        QTRY_COMPARE(item()->pixmap().size(), answered.last());
        QCOMPARE(rig.photoRequests(path).size(), 1);
    }

    // A 2 000-frame GIF asked at sizes it was not decoded at, as avatars and thumbnails of new sizes come
    // into view: each decodes on a decoding worker, never on the window's thread, which answers at once
    // with the nearest size already decoded, scaled, never a blank, while the worker is busy elsewhere.
    void newSizesOfAnAnimatedPictureDecodeBesideTheWindow()
    {
        Rig rig;
        const QString path = QStringLiteral("/uploads/anima.gif");
        QList<QImage> frames;
        for (int i = 0; i < 2000; ++i) {
            QImage frame(40, 40, QImage::Format_RGB32);
            frame.fill(QColor::fromHsv(i % 360, 255, 255));
            frames << frame;
        }
        const QByteArray gif = fakes::gifOf(frames, 40);
        // Kept whole, as a picture that plays in its bubble is.
        QVERIFY(gif.size() < 4 * 1024 * 1024);
        rig.chat.http().setReply(path, {200, gif, "image/gif", {}, {}});
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        QVERIFY(rig.cache->image(path, {40, 40}).isNull());
        QVERIFY(ready.wait(60000));
        QCOMPARE(rig.cache->image(path, {40, 40}).size(), QSize(40, 40));

        // The only worker, held at a latch: a size decoded while it waits was decoded on this thread.
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        rig.cache->setDecoders(pool);
        QSemaphore latch;
        QSemaphore held;
        pool.start([&] {
            held.release();
            latch.acquire();
        });
        // Opened on every way out, or the pool would wait for ever.
        auto open = qScopeGuard([&latch] { latch.release(); });
        QVERIFY(held.tryAcquire(1, 60000));
        QList<std::pair<QSize, MediaImageCache::Fit>> sizes;
        for (int side = 10; side < 40; ++side) {
            for (const auto fit : {MediaImageCache::Fit::cover, MediaImageCache::Fit::within})
                sizes.append({QSize(side, side), fit});
        }
        QStringList blank;
        for (const auto &[size, fit] : std::as_const(sizes)) {
            if (rig.cache->image(path, size, fit).size() != size)
                blank << QStringLiteral("%1 px").arg(size.width());
        }
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
        // Whatever the window's thread has queued runs now: still nothing of a new size is decoded.
        QCoreApplication::processEvents();
        QStringList decodedHere;
        for (const auto &[size, fit] : std::as_const(sizes)) {
            if (!rig.cache->held(path, size, fit).isNull())
                decodedHere << QStringLiteral("%1 px").arg(size.width());
        }
        QVERIFY2(decodedHere.isEmpty(), qPrintable(decodedHere.join(QStringLiteral(", "))));

        open.dismiss();
        latch.release();
        const auto allDecoded = [&] {
            return std::all_of(sizes.cbegin(), sizes.cend(), [&](const auto &size) {
                return !rig.cache->held(path, size.first, size.second).isNull();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allDecoded(), 60000);
        for (const auto &[size, fit] : std::as_const(sizes)) {
            const QImage picture = rig.cache->image(path, size, fit);
            QCOMPARE(picture.size(), size);
            QCOMPARE(picture.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::red));
        }
        QCOMPARE(rig.photoRequests(path).size(), 1);
    }

    // A cache that goes while its decodes wait for a worker, or run on one, hands their results to no
    // one when they finish, and leaves them nothing to touch: a new cache fetches and shows the picture.
    void cacheGoneWhileDecodingLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("sizeOnHand");
        QTest::newRow("the answer's decode") << false;
        QTest::newRow("a new size of a picture on hand") << true;
    }
    void cacheGoneWhileDecodingLeavesNothingBehind()
    {
        QFETCH(bool, sizeOnHand);
        Rig rig;
        const QString path = QStringLiteral("/uploads/grande.png");
        rig.chat.http().setReply(
            path, {200, fakes::SyntheticPicture::noise({1200, 900}, "PNG"), "image/png", {}, {}});
        // One worker, held at a latch the test opens once the cache is gone.
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        rig.cache->setDecoders(pool);
        QObject viewer;
        if (sizeOnHand) {
            QImage first;
            rig.cache->load(path, {100, 100}, MediaImageCache::Fit::cover, &viewer,
                            [&first](const QImage &picture) { first = picture; });
            QTRY_VERIFY_WITH_TIMEOUT(!first.isNull(), 60000);
        }
        QSemaphore latch;
        QSemaphore held;
        pool.start([&] {
            held.release();
            latch.acquire();
        });
        // Opened on every way out, or the pool would wait for ever.
        auto open = qScopeGuard([&latch] { latch.release(); });
        QVERIFY(held.tryAcquire(1, 60000));
        int answered = 0;
        rig.cache->load(path, {200, 200}, MediaImageCache::Fit::cover, &viewer,
                        [&answered](const QImage &) { ++answered; });
        // A size of a picture on hand waits for the worker as soon as it is asked; the answer's decode
        // once the answer is in, and the cache watches it.
        if (!sizeOnHand)
            QTRY_VERIFY_WITH_TIMEOUT(!rig.cache->findChildren<QFutureWatcherBase *>().isEmpty(), 60000);
        rig.cache.reset();
        open.dismiss();
        latch.release();
        QVERIFY(pool.waitForDone(60000));
        // Whatever the finished decode posted to this thread is delivered now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answered, 0);

        rig.cache = std::make_unique<MediaImageCache>(*rig.http, *rig.media);
        QImage again;
        rig.cache->load(path, {200, 200}, MediaImageCache::Fit::cover, &viewer,
                        [&again](const QImage &picture) { again = picture; });
        QTRY_VERIFY_WITH_TIMEOUT(!again.isNull(), 120000);
        QCOMPARE(again.size(), QSize(200, 200));
        QCOMPARE(answered, 0);
    }

    // Heavy photos asked at one size after another, each once the one before has arrived, as avatars
    // of new sizes and thumbnails come into view, for one person or a screenful of eight: each is
    // fetched once, and each size is drawn whole.
    void sizesAskedInTurnShareOneFetch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("photos");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<MediaImageCache::Fit>("fit");
        const QByteArray fiveMb = fakes::SyntheticPicture::noise({1504, 1126}, "PNG");
        const QByteArray squareFiveMb = fakes::SyntheticPicture::noise({1300, 1300}, "PNG");
        const QByteArray twelveMb = fakes::SyntheticPicture::noise({3696, 2772}, "JPEG");
        const QList<QSize> avatars {{30, 30}, {44, 44}, {26, 26}, {38, 38}, {120, 120}, {64, 64}};
        const QList<QSize> thumbnails {{412, 260}, {206, 130}, {824, 520}, {300, 300}, {618, 390}, {64, 64}};
        QTest::newRow("5 MB, avatars") << fiveMb << 1 << avatars << MediaImageCache::Fit::cover;
        QTest::newRow("5 MB, thumbnails") << fiveMb << 1 << thumbnails << MediaImageCache::Fit::within;
        QTest::newRow("12 MB, avatars") << twelveMb << 1 << avatars << MediaImageCache::Fit::cover;
        QTest::newRow("12 MB, thumbnails") << twelveMb << 1 << thumbnails << MediaImageCache::Fit::within;
        QTest::newRow("eight square 5 MB, avatars")
            << squareFiveMb << 8 << avatars << MediaImageCache::Fit::cover;
        QTest::newRow("eight square 5 MB, thumbnails")
            << squareFiveMb << 8 << thumbnails << MediaImageCache::Fit::within;
        QTest::newRow("eight 5 MB, thumbnails") << fiveMb << 8 << thumbnails << MediaImageCache::Fit::within;
        QTest::newRow("eight 12 MB, avatars") << twelveMb << 8 << avatars << MediaImageCache::Fit::cover;
    }
    void sizesAskedInTurnShareOneFetch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, photos);
        QFETCH(QList<QSize>, sizes);
        QFETCH(MediaImageCache::Fit, fit);
        QVERIFY(bytes.size() > 4 * 1024 * 1024);
        Rig rig;
        // One photo for each person, at an address of its own.
        QStringList paths;
        for (int i = 0; i < photos; ++i) {
            paths << QStringLiteral("/uploads/retrato-%1.png").arg(i);
            rig.chat.http().setReply(paths.last(), {200, bytes, "image/png", {}, {}});
        }
        const QSize original = QImage::fromData(bytes).size();
        for (const QSize &size : sizes) {
            const QSize expected = fit == MediaImageCache::Fit::cover
                ? size
                : original.scaled(size, Qt::KeepAspectRatio).boundedTo(original);
            for (const QString &path : std::as_const(paths)) {
                QVERIFY(QTest::qWaitFor([&] { return !rig.cache->image(path, size, fit).isNull(); }, 20000));
                QCOMPARE(rig.cache->image(path, size, fit).size(), expected);
            }
        }
        for (const QString &path : std::as_const(paths)) {
            QVERIFY(!rig.cache->isLoading(path));
            QCOMPARE(rig.photoRequests(path).size(), 1);
        }
    }

    void noStoredTokenSendsNoHeader()
    {
        Rig rig(false);
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        QVERIFY(rig.cache->image(photo, {20, 20}).isNull());
        QVERIFY(ready.wait(20000));
        const auto requests = rig.photoRequests(photo);
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.first().hasHeader("X-Auth-Token"));
        QVERIFY(!rig.cache->image(photo, {20, 20}).isNull());
    }

    void tokenGoesToTheChatServerOnly()
    {
        Rig rig;
        HttpFakeServer elsewhere;
        QVERIFY(elsewhere.listenOnLoopback());
        elsewhere.setReply(QStringLiteral("/p.png"),
                           {200, fakes::DemoSeed::portrait(90), "image/png", {}, {}});
        const QString address = elsewhere.url(QStringLiteral("/p.png")).toString();
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        rig.cache->image(address, {20, 20});
        QVERIFY(ready.wait(20000));
        QCOMPARE(elsewhere.requests().size(), 1);
        QVERIFY(!elsewhere.requests().first().hasHeader("X-Auth-Token"));
        QVERIFY(!rig.cache->image(address, {20, 20}).isNull());
    }

    void failedPhotoIsAskedAgainAfterABackOff_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("404") << "/uploads/missing.png" << 404 << QByteArray("not found") << 0;
        QTest::newRow("500") << "/uploads/outage.png" << 500 << QByteArray("down") << 0;
        QTest::newRow("time-out") << "/uploads/slow.png" << 200 << fakes::DemoSeed::portrait(40) << 3000;
        QTest::newRow("not an image") << "/uploads/text.png" << 200 << QByteArray("just some text") << 0;
        QTest::newRow("empty body") << "/uploads/empty.png" << 200 << QByteArray() << 0;
    }

    void failedPhotoIsAskedAgainAfterABackOff()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        const std::chrono::milliseconds backOff(800);
        Rig rig(true, std::chrono::milliseconds(300), backOff);
        rig.chat.http().setReply(path,
                                 HttpFakeServer::Reply {status, body, "image/png", {}, {}}.after(
                                     std::chrono::milliseconds(delayMs)));
        const AvatarLook look {QStringLiteral("🐢"), path, {}, {}, 1};
        // Started before the request, so before the failure: the back-off has not passed while this
        // clock shows less than it, however slow the machine.
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        {
            AvatarWidget avatar(rig.cache.get(), look, 30);
            avatar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&avatar));
            QVERIFY(ready.count() > 0 || ready.wait(20000));
            QVERIFY(rig.cache->hasFailed(path));
            avatar.repaint();
            QVERIFY(!avatar.showsPhoto());
        }
        // The outage is over. Views built again, one after another as a busy window does: within the
        // back-off each shows the emoji and asks nothing (a fetch starts at once); the first built once it
        // has passed fetches the photo again.
        rig.chat.http().setReply(path, {200, fakes::DemoSeed::portrait(25), "image/png", {}, {}});
        std::unique_ptr<AvatarWidget> later;
        bool emojiMeanwhile = true;
        qint64 askedAgainAtMs = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto view = std::make_unique<AvatarWidget>(rig.cache.get(), look, 30);
                view->show();
                view->repaint();
                if (!rig.cache->isLoading(path)) {
                    emojiMeanwhile = emojiMeanwhile && !view->showsPhoto();
                    return false;
                }
                askedAgainAtMs = sinceAsked.elapsed();
                later = std::move(view);
                return true;
            },
            20000));
        QVERIFY(emojiMeanwhile);
        QVERIFY2(askedAgainAtMs >= backOff.count(),
                 qPrintable(QStringLiteral("asked again %1 ms after the first request").arg(askedAgainAtMs)));
        QVERIFY(QTest::qWaitForWindowExposed(later.get()));
        QVERIFY(QTest::qWaitFor([&] { return later->showsPhoto(); }, 20000));
        QCOMPARE(rig.photoRequests(path).size(), 2);
        QVERIFY(!rig.cache->hasFailed(path));
    }

    void twoRequestsForOneAddressWhileLoadingMakeOne()
    {
        Rig rig;
        rig.chat.http().setReply(
            QStringLiteral("/uploads/slow.png"),
            HttpFakeServer::Reply {200, fakes::DemoSeed::portrait(200), "image/png", {}, {}}.after(
                std::chrono::milliseconds(200)));
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        rig.cache->image(QStringLiteral("/uploads/slow.png"), {20, 20});
        rig.cache->image(QStringLiteral("/uploads/slow.png"), {40, 40});
        QVERIFY(rig.cache->isLoading(QStringLiteral("/uploads/slow.png")));
        QVERIFY(ready.wait(20000));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(rig.photoRequests(QStringLiteral("/uploads/slow.png")).size(), 1);
        QCOMPARE(rig.cache->image(QStringLiteral("/uploads/slow.png"), {40, 40}).size(), QSize(40, 40));
    }

    void fillAndBorderAsAsked_data()
    {
        QTest::addColumn<bool>("withColour");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("borderExpected");
        QTest::newRow("colour and width") << true << 3.0 << true;
        QTest::newRow("width without colour") << false << 3.0 << false;
        QTest::newRow("colour, default width") << true << 1.0 << true;
    }

    void fillAndBorderAsAsked()
    {
        QFETCH(bool, withColour);
        QFETCH(qreal, width);
        QFETCH(bool, borderExpected);
        AvatarLook look {QString(), QString(), tulvane::colors::panel, std::nullopt, width};
        if (withColour)
            look.borderColor = tulvane::colors::accent;
        const QImage image = painted(look, 40);
        // The leftmost point of the circle's edge, and its centre.
        const QColor edge = image.pixelColor(2 + int(width / 2), 22);
        const QColor centre = image.pixelColor(22, 22);
        QCOMPARE(centre, tulvane::colors::panel);
        QCOMPARE(edge == tulvane::colors::accent || qAbs(edge.blue() - tulvane::colors::accent.blue()) < 40,
                 borderExpected);
        // Outside the circle nothing is painted.
        QCOMPARE(image.pixelColor(3, 3), tulvane::colors::black);
    }

    // Bruno is one face wherever he shows: the narrow hub's people row, the call cards, the new
    // channel's invitees and the forward dialog show his photo, as the sidebar and bubbles do.
    void everyPlaceShowsThePhoto_data()
    {
        QTest::addColumn<QString>("place");
        for (const char *place : {"hub", "call card", "invitees", "forward"})
            QTest::newRow(place) << QString::fromLatin1(place);
    }
    void everyPlaceShowsThePhoto()
    {
        QFETCH(QString, place);
        Rig rig;
        const QString path = QStringLiteral("/uploads/bruno-magenta.png");
        QImage flat(64, 64, QImage::Format_RGB32);
        flat.fill(kPhotoColour);
        rig.chat.http().setReply(path, {200, fakes::encodedPicture(flat), "image/png", {}, {}});
        const QString emoji = QStringLiteral("🐻");

        std::function<QImage()> paint;
        HubListModel hubModel;
        HubRowDelegate hubDelegate(rig.cache.get());
        CallAvatarCircle circle;
        QStandardItemModel itemModel;
        PersonRowDelegate personDelegate;
        ForwardTargetDelegate forwardDelegate(rig.cache.get());
        if (place == QLatin1String("hub")) {
            HubRow row;
            row.kind = HubRowKind::Member;
            row.key = QStringLiteral("bruno");
            row.member.name = QStringLiteral("Bruno Costa");
            row.member.avatar = emoji;
            row.member.avatarUrl = path;
            hubModel.setRows({row});
            paint = [&] { return paintedRow(hubDelegate, hubModel); };
        } else if (place == QLatin1String("call card")) {
            circle.setPhotoCache(rig.cache.get());
            circle.setAvatar(emoji, path);
            paint = [&] { return circle.grab().toImage(); };
        } else if (place == QLatin1String("invitees")) {
            auto *item = new QStandardItem(QStringLiteral("Bruno Costa"));
            item->setData(emoji, PersonRowDelegate::EmojiRole);
            item->setData(path, PersonRowDelegate::PhotoRole);
            item->setData(Qt::Unchecked, Qt::CheckStateRole);
            itemModel.appendRow(item);
            personDelegate.setPhotoCache(rig.cache.get());
            paint = [&] { return paintedRow(personDelegate, itemModel); };
        } else {
            auto *item = new QStandardItem(QStringLiteral("Bruno Costa"));
            item->setData(emoji, ForwardTargetDelegate::EmojiRole);
            item->setData(path, ForwardTargetDelegate::PhotoRole);
            itemModel.appendRow(item);
            paint = [&] { return paintedRow(forwardDelegate, itemModel); };
        }
        // The emoji until the photo is there, then the photo filling the circle.
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        QCOMPARE(photoPixels(paint()), 0);
        QVERIFY(ready.wait(10000));
        const QImage shown = paint();
        QVERIFY2(photoPixels(shown) > 300, qPrintable(QString::number(photoPixels(shown))));
    }

    void emojiIsDrawnWithoutPhoto()
    {
        // A colour emoji leaves coloured pixels; the bare circle has none.
        QCOMPARE(testsupport::ScreenChecks::colouredPixelCount(painted({}, 44)), 0);
        const QImage image = painted({QStringLiteral("🐕"), QString(), {}, {}, 1}, 44);
        QVERIFY(testsupport::ScreenChecks::colouredPixelCount(image) > 20);
    }
};

QTEST_MAIN(AvatarTest)
#include "tst_avatar.moc"
