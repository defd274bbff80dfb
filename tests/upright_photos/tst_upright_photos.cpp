// Guards phone photos: whatever EXIF orientation a camera stored, the image cache hands every view the
// photo upright, at the bubble's, an avatar's and the full view's size, from its bytes and from the
// stand-in of a heavy photo, and a portrait photo's box is a portrait.
#include "core/services/authenticated_media.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/media_image_cache.h"
#include "core/services/picture_scaling.h"
#include "core/services/secure_session_storage.h"
#include "fakes/fake_chat_server.h"
#include "support/phone_photos.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace vesk;
using Fit = MediaImageCache::Fit;

namespace {

// The marks of an upright photo: its top third red, below it the left third green, the rest blue. A
// turned or mirrored photo puts another colour where one of them is looked for.
enum class Mark { top, left, rest };

QColor markColour(Mark mark)
{
    switch (mark) {
    case Mark::top:
        return QColor(220, 30, 30);
    case Mark::left:
        return QColor(30, 200, 30);
    case Mark::rest:
        break;
    }
    return QColor(30, 30, 220);
}

Mark markAt(QPointF at)
{
    if (at.y() < 1.0 / 3)
        return Mark::top;
    return at.x() < 1.0 / 3 ? Mark::left : Mark::rest;
}

// A portrait photo with the marks; `grain` adds noise of that amplitude so that it weighs what a camera
// photo does.
QImage markedPortrait(QSize size, int grain)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = markColour(markAt({(x + 0.5) / size.width(), (y + 0.5) / size.height()}));
            const auto grained = [&](int v) {
                return std::clamp(v + (grain ? int(random.bounded(2 * grain)) - grain : 0), 0, 255);
            };
            line[x] = qRgb(grained(c.red()), grained(c.green()), grained(c.blue()));
        }
    }
    return image;
}

bool near(const QColor &seen, const QColor &wanted)
{
    return std::abs(seen.red() - wanted.red()) < 60 && std::abs(seen.green() - wanted.green()) < 60
        && std::abs(seen.blue() - wanted.blue()) < 60;
}

// Where `picture` shows the upright photo's marks: an empty text, or what it shows instead. `crop` is the
// part of the upright photo it shows (a cover crops the middle).
QString marksFault(const QImage &picture, const QRectF &crop)
{
    // The middle of each mark's part, away from the edges a scaling blurs.
    for (const QPointF at : {QPointF(0.5, 0.12), QPointF(0.12, 0.7), QPointF(0.75, 0.7), QPointF(0.12, 0.9),
                             QPointF(0.88, 0.9)}) {
        const QPointF inPhoto(crop.x() + at.x() * crop.width(), crop.y() + at.y() * crop.height());
        const QPoint pixel(int(at.x() * picture.width()), int(at.y() * picture.height()));
        const QColor seen = picture.pixelColor(pixel);
        if (!near(seen, markColour(markAt(inPhoto))))
            return QStringLiteral("at %1,%2 of %3x%4: %5")
                .arg(pixel.x())
                .arg(pixel.y())
                .arg(picture.width())
                .arg(picture.height())
                .arg(seen.name());
    }
    return {};
}

// The part of an upright photo of `original` size a cover of `size` shows.
QRectF coverCrop(QSize original, QSize size)
{
    const QSizeF scaled = QSizeF(original).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    const qreal w = size.width() / scaled.width();
    const qreal h = size.height() / scaled.height();
    return {(1 - w) / 2, (1 - h) / 2, w, h};
}

// One chat server serving the photo, and the client's HTTP client, media headers and image cache.
struct Rig
{
    Rig()
    {
        QVERIFY(chat.listen());
        http = std::make_unique<HttpClient>(QList<QUrl> {chat.baseUrl()});
        SecureSessionStorage session(folder.filePath(QStringLiteral("session.json")),
                                     std::make_shared<InMemoryDataProtector>());
        QVERIFY(QCoro::waitFor(session.replaceSession({{SecureSessionStorage::kAuthToken, "tok-ana"}})));
        media = std::make_unique<AuthenticatedMedia>(*http, session, chat.baseUrl());
        cache = std::make_unique<MediaImageCache>(*http, *media);
    }

    QTemporaryDir folder;
    fakes::FakeChatServer chat;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AuthenticatedMedia> media;
    std::unique_ptr<MediaImageCache> cache;
};

// The sizes the views ask: a message picture's bounds, the sidebar's avatar and a smaller one asked once
// the photo is there, and a full view on a large screen, past the stand-in's box.
constexpr QSize kBubble(412, 260);
constexpr QSize kAvatar(44, 44);
constexpr QSize kSmallAvatar(30, 30);
constexpr QSize kFullView(1600, 1400);

} // namespace

class UprightPhotosTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void photoIsUprightAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("grain");
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation) {
            QTest::addRow("light, orientation %d", orientation) << QSize(600, 800) << 0 << orientation;
            // Too heavy to keep encoded: its sizes come from its stand-in.
            QTest::addRow("heavy, orientation %d", orientation) << QSize(2400, 3200) << 40 << orientation;
        }
    }
    void photoIsUprightAtEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(int, grain);
        QFETCH(int, orientation);
        const QByteArray bytes = testsupport::exifPhoto(markedPortrait(size, grain), orientation);
        if (grain)
            QVERIFY2(bytes.size() > 4 * 1024 * 1024, "a heavy photo outweighs what the cache keeps encoded");
        Rig rig;
        const QString path = QStringLiteral("/uploads/IMG_2041.jpg");
        rig.chat.http().setReply(path, {200, bytes, "image/jpeg", {}, {}});
        QSignalSpy ready(rig.cache.get(), &MediaImageCache::imageReady);
        QVERIFY(rig.cache->image(path, kBubble, Fit::within).isNull());
        QVERIFY(rig.cache->image(path, kAvatar, Fit::cover).isNull());
        QVERIFY(ready.wait(30000));

        const QImage bubble = rig.cache->image(path, kBubble, Fit::within);
        QCOMPARE(bubble.size(), size.scaled(kBubble, Qt::KeepAspectRatio));
        QVERIFY2(bubble.height() > bubble.width(), "the bubble's box is a portrait");
        const QString bubbleFault = marksFault(bubble, {0, 0, 1, 1});
        QVERIFY2(bubbleFault.isEmpty(), qPrintable(QStringLiteral("bubble ") + bubbleFault));

        for (const QSize avatarSize : {kAvatar, kSmallAvatar}) {
            const QImage avatar = rig.cache->image(path, avatarSize, Fit::cover);
            QCOMPARE(avatar.size(), avatarSize);
            const QString fault = marksFault(avatar, coverCrop(size, avatarSize));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("avatar ") + fault));
        }

        QObject fullView;
        std::optional<QImage> full;
        rig.cache->load(path, kFullView, Fit::within, &fullView, [&full](QImage picture) { full = picture; });
        QTRY_VERIFY_WITH_TIMEOUT(full.has_value(), 30000);
        QCOMPARE(full->size(), size.scaled(kFullView, Qt::KeepAspectRatio).boundedTo(size));
        const QString fullFault = marksFault(*full, {0, 0, 1, 1});
        QVERIFY2(fullFault.isEmpty(), qPrintable(QStringLiteral("full view ") + fullFault));
    }

    // The camera's photo in the composer's preview and a picture file read whole stand upright too.
    void wholePicturesAreUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void wholePicturesAreUpright()
    {
        QFETCH(int, orientation);
        const QSize size(90, 120);
        const QByteArray bytes = testsupport::exifPhoto(markedPortrait(size, 0), orientation);
        const QImage decoded = picture_scaling::decodeWhole(bytes);
        QCOMPARE(decoded.size(), size);
        QVERIFY2(marksFault(decoded, {0, 0, 1, 1}).isEmpty(), qPrintable(marksFault(decoded, {0, 0, 1, 1})));
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("foto.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // From the file: whole within a larger box, reduced by its upright sides within a smaller one.
        for (const auto &[box, expected] :
             {std::pair {QSize(1024, 1024), size}, std::pair {QSize(60, 60), QSize(45, 60)}}) {
            const QImage read = picture_scaling::readWithin(file.fileName(), box);
            QCOMPARE(read.size(), expected);
            QVERIFY2(marksFault(read, {0, 0, 1, 1}).isEmpty(), qPrintable(marksFault(read, {0, 0, 1, 1})));
        }
    }
};

QTEST_MAIN(UprightPhotosTest)
#include "tst_upright_photos.moc"
