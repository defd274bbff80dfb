// Guards the timeline's media against the chat and upload fakes: one player for every clip (speed,
// seeking while paused, one clip pausing another), a seek before play heard where it was made and the
// last of two taps played with the real player, also while the audio server does not answer, without
// the window's thread waiting, a clip the player cannot play said once, the time under a clip following
// its knob, the meeting recording fetched with the token, transcript states, pictures of any weight
// fetched once and shown, a full view's picture gone with its view, a picture landing at the list's end
// seen whole, pictures let go shown again in the first frame they are in view, untidy pictures shown or
// their file offered, an animated picture playing only in view, and the video tile's single load and
// final failure.

#include "core/services/authenticated_media.h"
#include "core/services/media_image_cache.h"
#include "fakes/demo_seed.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_chat_files.h"
#include "fakes/gif_writer.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/synthetic_picture.h"
#include "fakes/task_wait.h"
#include "fakes/window_pulse.h"
#include "features/chat/presentation/views/timeline_picture_hooks.h"
#include "features/chat/presentation/widgets/timeline/audio_clip_player.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/hover_action_bar.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "features/chat/presentation/widgets/timeline/inline_video_controller.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "features/chat/presentation/widgets/timeline/picture_animation.h"
#include "features/chat/presentation/widgets/timeline/qt_audio_clip_player.h"
#include "features/chat/presentation/widgets/timeline/timeline_texts.h"
#include "features/chat/presentation/widgets/timeline/voice_playback_controller.h"
#include "support/phone_photos.h"
#include "support/screen_artifacts.h"
#include "support/sentinel_barrier.h"
#include "support/untidy_pictures.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <memory>

using namespace vesk;
using vesk::fakes::HttpFakeServer;
using vesk::testing::TimelineStack;

namespace {

// The platform player's stand-in: records what it is told; the test plays its reports.
class FakeClipPlayer : public AudioClipPlayer
{
public:
    void setSource(const QString &localPath) override
    {
        calls << QStringLiteral("source ") + QFileInfo(localPath).fileName();
    }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void setPosition(qint64 ms) override { calls << QStringLiteral("seek %1").arg(ms); }
    void setRate(qreal rate) override { calls << QStringLiteral("rate %1").arg(rate); }
    QStringList calls;
};

// A silent 8 kHz mono 16-bit WAV of `seconds`.
QByteArray silentWav(int seconds)
{
    constexpr quint32 rate = 8000;
    const quint32 dataBytes = rate * 2 * quint32(seconds);
    QByteArray wav;
    const auto le32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto le16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    wav.append("RIFF");
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

// The real player, as the playback controller sees it: the files it was handed, and what it reported.
class WatchedClipPlayer : public QtAudioClipPlayer
{
public:
    void setSource(const QString &localPath) override
    {
        sources << localPath;
        QtAudioClipPlayer::setSource(localPath);
        if (onSource)
            onSource(localPath);
    }
    QString source() const { return sources.value(sources.size() - 1); }

    QStringList sources;
    std::function<void(const QString &)> onSource;
};

struct Media
{
    Media()
    {
        tulvane::TulvaneTheme::install();
        stack.server().http().setReply(QStringLiteral("/uploads/a.m4a"),
                                       HttpFakeServer::Reply::text("clip-a"));
        stack.server().http().setReply(QStringLiteral("/uploads/b.m4a"),
                                       HttpFakeServer::Reply::text("clip-b"));
    }
    QUrl url(const QString &path) const { return stack.serverUrl().resolved(QUrl(path)); }
    // A peer's clip at `path` on the chat fake.
    VoicePlaybackController::Clip clip(const QString &id, const QString &path, qint64 limitMs) const
    {
        return {id, url(path).toString(), false, limitMs};
    }
    // A silent clip of `seconds` served at `path`, its answer held back by `delay`.
    void serveClip(const QString &path, int seconds, std::chrono::milliseconds delay = {})
    {
        stack.server().http().setReply(
            path, HttpFakeServer::Reply {200, silentWav(seconds), "audio/wav", {}, delay});
    }
    ChannelMessageList &list()
    {
        if (!_list) {
            TimelineServices services;
            services.media = &media;
            services.chatServer = stack.serverUrl();
            services.transcription = &stack.transcription;
            services.player = new FakeClipPlayer;
            player = static_cast<FakeClipPlayer *>(services.player);
            _list
                = std::make_unique<ChannelMessageList>(stack.cubit, ChannelMessageList::Options {}, services);
            player->setParent(_list.get());
            _list->resize(720, 620);
            _list->show();
        }
        return *_list;
    }
    QPoint point(const QString &id, QRect RowLayout::*part)
    {
        MessageListView *view = list().view();
        const int row = list().filtered()->rowOf(id);
        return view->toViewport(row, (view->layoutFor(row).*part).center());
    }

    TimelineStack stack;
    QTemporaryDir cache;
    AuthenticatedMedia media {stack.http, stack.session(), stack.serverUrl(), cache.path()};
    FakeClipPlayer *player = nullptr;
    std::unique_ptr<ChannelMessageList> _list;
};

// Copies of pictures in buffers of their own, counted while any image or pixmap made from them holds
// their pixels.
class CountedPixels
{
public:
    QImage copy(const QImage &picture)
    {
        auto *buffer = new Buffer {this, std::make_unique<uchar[]>(size_t(picture.sizeInBytes()))};
        std::memcpy(buffer->data.get(), picture.constBits(), size_t(picture.sizeInBytes()));
        ++_alive;
        return QImage(buffer->data.get(), picture.width(), picture.height(), picture.bytesPerLine(),
                      picture.format(), &CountedPixels::release, buffer);
    }
    int alive() const { return _alive; }

private:
    struct Buffer
    {
        CountedPixels *owner;
        std::unique_ptr<uchar[]> data;
    };
    static void release(void *info)
    {
        auto *buffer = static_cast<Buffer *>(info);
        --buffer->owner->_alive;
        delete buffer;
    }
    int _alive = 0;
};

// A list whose rows take their pictures from the client's image cache, over the chat fake.
struct Pictures : Media
{
    ChannelMessageList &show()
    {
        if (!list) {
            TimelineServices services;
            services.media = &media;
            services.chatServer = stack.serverUrl();
            usePictureCache(services.hooks, &pictures);
            services.openUrl = [this](const QUrl &address) {
                opened.append(address);
                return true;
            };
            // Every size the full view asks, on its way to the cache; what it is handed comes in pixels
            // whose release is seen.
            services.hooks.loadImage =
                [this, load = services.hooks.loadImage](const QString &url, QSize size, QObject *receiver,
                                                        std::function<void(std::optional<QImage>)> done) {
                    if (!qobject_cast<ImageFullView *>(receiver)) {
                        load(url, size, receiver, std::move(done));
                        return;
                    }
                    fullViewAsked.append(size);
                    load(url, size, receiver, [this, done = std::move(done)](std::optional<QImage> picture) {
                        if (picture)
                            picture = fullViewPixels.copy(*picture);
                        done(picture);
                    });
                };
            list
                = std::make_unique<ChannelMessageList>(stack.cubit, ChannelMessageList::Options {}, services);
            list->resize(720, 620);
            list->show();
        }
        return *list;
    }
    void picture(const QString &id, const QString &path)
    {
        stack.incoming(id, QFileInfo(path).fileName(),
                       {{QStringLiteral("kind"), QStringLiteral("image")},
                        {QStringLiteral("attachment_name"), QFileInfo(path).fileName()},
                        {QStringLiteral("attachment_url"), url(path).toString()}});
    }
    // The picture's box on screen, in viewport coordinates.
    QRect shownBox(const QString &id)
    {
        MessageListView *view = list->view();
        const int row = list->filtered()->rowOf(id);
        const QRect box = view->layoutFor(row).media;
        return QRect(view->toViewport(row, box.topLeft()), box.size());
    }
    // Bia sends `bytes` as the picture `id` at `path`, the conversation's `count`th message; true once its
    // row draws it, false when it failed or is not there within 20 s.
    bool sendPicture(const QString &id, const QString &path, const QByteArray &bytes, qsizetype count)
    {
        stack.server().http().setReply(path, {200, bytes, "image/png", {}, {}});
        picture(id, path);
        if (!stack.waitCount(count))
            return false;
        MessageListView *view = list->view();
        const int row = list->filtered()->rowOf(id);
        return QTest::qWaitFor(
                   [&] {
                       return !view->paintStateFor(row).image.isNull()
                           || view->paintStateFor(row).imageFailed;
                   },
                   20000)
            && !view->paintStateFor(row).image.isNull();
    }
    // Everything asked of the image cache before this has been answered: a last picture is asked
    // through the same path and has arrived.
    bool settled()
    {
        const QString last = QStringLiteral("/uploads/ultima.png");
        stack.server().http().setReply(last, {200, fakes::DemoSeed::portrait(30), "image/png", {}, {}});
        pictures.image(last, QSize(8, 8));
        return QTest::qWaitFor([&] { return !pictures.isLoading(last); }, 5000);
    }

    MediaImageCache pictures {stack.http, media};
    QList<QSize> fullViewAsked;
    // What the rows handed to the system to open.
    QList<QUrl> opened;
    CountedPixels fullViewPixels;
    std::unique_ptr<ChannelMessageList> list;
};

// A picture's size as its header gives it, without decoding its pixels.
QSize pictureSize(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    return QImageReader(&buffer).size();
}

QColor pictureColour(int index)
{
    return QColor::fromHsv(index * 37 % 360, 200, 220);
}

QByteArray plainPicture(const QColor &colour)
{
    QImage image(824, 520, QImage::Format_RGB32);
    image.fill(colour);
    return fakes::encodedPicture(image, "PNG");
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
}

// `frame` shows `colour` at `at` or within two pixels of it (a line a pixel wide lands either side of a
// middle).
bool showsNear(const QImage &frame, QPoint at, const QColor &colour)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (frame.rect().contains(at + QPoint(dx, dy))
                && near(frame.pixelColor(at + QPoint(dx, dy)), colour))
                return true;
        }
    }
    return false;
}

// The full view open over `list`, once it shows.
ImageFullView *openFullView(ChannelMessageList &list)
{
    ImageFullView *full = nullptr;
    if (!QTest::qWaitFor([&] { return (full = list.findChild<ImageFullView *>()) && full->isVisible(); }))
        return nullptr;
    return full;
}

int playingPictures(QObject *root)
{
    return int(root->findChildren<PictureAnimation *>().size());
}

} // namespace

class TestTimelineMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything asks Qt for audio devices.
        _pulse = std::make_unique<fakes::PrivatePulseAudio>();
        if (!_pulse->start(&_pulseError))
            _pulse.reset();
    }

    void onePlayerForEveryClip()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        FakeClipPlayer player;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        const VoicePlaybackController::Clip a {
            QStringLiteral("a"), m.url(QStringLiteral("/uploads/a.m4a")).toString(), false, 10000};
        const VoicePlaybackController::Clip b {QStringLiteral("b"), QStringLiteral("/uploads/b.m4a"), false,
                                               8000};

        voice.toggle(a);
        QTRY_VERIFY(player.calls.contains(QStringLiteral("play")));
        QVERIFY(player.calls.first().startsWith(QStringLiteral("rate 1")));
        Q_EMIT player.playingChanged(true);
        QVERIFY(voice.isPlaying(QStringLiteral("a")));

        // B's speed chosen while A plays leaves A's rate alone and applies when B starts.
        player.calls.clear();
        voice.cycleSpeed(QStringLiteral("b"));
        QCOMPARE(voice.speed(QStringLiteral("b")), 1.5);
        QVERIFY(player.calls.isEmpty());
        voice.toggle(b);
        QCOMPARE(player.calls.first(), QStringLiteral("pause"));
        QTRY_VERIFY(player.calls.contains(QStringLiteral("play")));
        QVERIFY(player.calls.contains(QStringLiteral("rate 1.5")));
        QVERIFY(!voice.isPlaying(QStringLiteral("a")));
        Q_EMIT player.playingChanged(true);
        QVERIFY(voice.isPlaying(QStringLiteral("b")));

        // Seeking A while it does not play loads it there; play then continues from it.
        player.calls.clear();
        voice.seek(a, 0.5);
        QCOMPARE(voice.position(QStringLiteral("a")), 5000);
        QTRY_VERIFY(player.calls.contains(QStringLiteral("seek 5000")));
        QVERIFY(!player.calls.contains(QStringLiteral("play")));
        QCOMPARE(player.calls.first(), QStringLiteral("pause"));
        Q_EMIT player.playingChanged(false);
        player.calls.clear();
        voice.toggle(a);
        QTRY_VERIFY(player.calls.contains(QStringLiteral("play")));
        QVERIFY(player.calls.contains(QStringLiteral("seek 5000")));

        // Three cycles come back to 1.0x; the end of a clip puts it back at 0.
        voice.cycleSpeed(QStringLiteral("a"));
        voice.cycleSpeed(QStringLiteral("a"));
        voice.cycleSpeed(QStringLiteral("a"));
        QCOMPARE(voice.speed(QStringLiteral("a")), 1.0);
        Q_EMIT player.playingChanged(true);
        // Played on to its end (an end reported as the clip begins is played again).
        voice.seek(a, 1.0);
        Q_EMIT player.ended();
        QVERIFY(!voice.isPlaying(QStringLiteral("a")));
        QCOMPARE(voice.position(QStringLiteral("a")), 0);
    }

    void earlyEndIsPlayedOnOnce_data()
    {
        // A clip of `limitMs` starts; optionally the knob is moved to `seekTo` (a fraction) while it
        // plays; after `playedMs` the player reports its end `ends` times in a row.
        QTest::addColumn<qint64>("limitMs");
        QTest::addColumn<qreal>("seekTo");
        QTest::addColumn<int>("playedMs");
        QTest::addColumn<int>("ends");
        // Where it is played again from, or -1: the end is taken.
        QTest::addColumn<qint64>("replayFrom");
        QTest::newRow("ended as it began") << qint64(5000) << -1.0 << 0 << 1 << qint64(0);
        QTest::newRow("ended as a seek began") << qint64(5000) << 0.6 << 0 << 1 << qint64(3000);
        QTest::newRow("ended early twice") << qint64(5000) << -1.0 << 0 << 2 << qint64(0);
        QTest::newRow("ended after its length") << qint64(200) << -1.0 << 200 << 1 << qint64(-1);
    }
    void earlyEndIsPlayedOnOnce()
    {
        QFETCH(qint64, limitMs);
        QFETCH(qreal, seekTo);
        QFETCH(int, playedMs);
        QFETCH(int, ends);
        QFETCH(qint64, replayFrom);
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        FakeClipPlayer player;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        const VoicePlaybackController::Clip a {
            QStringLiteral("a"), m.url(QStringLiteral("/uploads/a.m4a")).toString(), false, limitMs};
        voice.toggle(a);
        QTRY_VERIFY(player.calls.contains(QStringLiteral("play")));
        Q_EMIT player.playingChanged(true);
        QElapsedTimer playing;
        playing.start();
        if (seekTo >= 0)
            voice.seek(a, seekTo);
        QTRY_VERIFY(playing.elapsed() >= playedMs);
        player.calls.clear();
        // As the platform player reports an end: stopped, then ended.
        Q_EMIT player.playingChanged(false);
        Q_EMIT player.ended();
        if (replayFrom < 0) {
            QVERIFY(player.calls.isEmpty());
            QVERIFY(!voice.isPlaying(QStringLiteral("a")));
            QCOMPARE(voice.position(QStringLiteral("a")), 0);
            return;
        }
        QCOMPARE(player.calls,
                 (QStringList {QStringLiteral("seek %1").arg(replayFrom), QStringLiteral("play")}));
        QCOMPARE(voice.position(QStringLiteral("a")), replayFrom);
        Q_EMIT player.playingChanged(true);
        QVERIFY(voice.isPlaying(QStringLiteral("a")));
        if (ends < 2)
            return;
        // Once only: a clip whose media is shorter than said then ends.
        player.calls.clear();
        Q_EMIT player.playingChanged(false);
        Q_EMIT player.ended();
        QVERIFY(player.calls.isEmpty());
        QVERIFY(!voice.isPlaying(QStringLiteral("a")));
        QCOMPARE(voice.position(QStringLiteral("a")), 0);
    }

    void seekBeforePlayIsHeardThere_data()
    {
        // Play pressed this long after a tap at half of a 20 s clip whose download takes 1.5 s.
        QTest::addColumn<int>("playAfterMs");
        QTest::newRow("100 ms") << 100;
        QTest::newRow("300 ms") << 300;
        QTest::newRow("800 ms") << 800;
    }
    void seekBeforePlayIsHeardThere()
    {
        QFETCH(int, playAfterMs);
        if (!_pulse)
            QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        m.serveClip(QStringLiteral("/uploads/voz.wav"), 20, std::chrono::milliseconds(1500));
        // Every position the knob shows from the tap on, and the real player's first report while it
        // plays: where it is heard from.
        QList<qint64> knob;
        std::optional<qint64> heardFrom;
        WatchedClipPlayer player;
        bool playing = false;
        qint64 reported = 0;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        const VoicePlaybackController::Clip clip
            = m.clip(QStringLiteral("c"), QStringLiteral("/uploads/voz.wav"), 20000);
        constexpr qint64 tapped = 10000;
        constexpr qint64 tolerance = 300;
        connect(&voice, &VoicePlaybackController::clipChanged, &voice,
                [&](const QString &id) { knob << voice.position(id); });
        connect(&player, &AudioClipPlayer::playingChanged, &player, [&](bool now) { playing = now; });
        connect(&player, &AudioClipPlayer::positionChanged, &player, [&](qint64 ms) {
            reported = ms;
            if (!heardFrom && playing)
                heardFrom = ms;
        });
        voice.seek(clip, 0.5);
        QCOMPARE(voice.position(QStringLiteral("c")), tapped);
        QTimer::singleShot(playAfterMs, &voice, [&] { voice.toggle(clip); });
        QTRY_VERIFY_WITH_TIMEOUT(heardFrom.has_value(), 15000);
        QVERIFY2(qAbs(*heardFrom - tapped) <= tolerance, qPrintable(QString::number(*heardFrom)));
        QVERIFY(voice.isPlaying(QStringLiteral("c")));
        QTest::qWait(300);
        QVERIFY2(
            qAbs(voice.position(QStringLiteral("c")) - reported) <= tolerance,
            qPrintable(
                QStringLiteral("knob %1, player %2").arg(voice.position(QStringLiteral("c"))).arg(reported)));
        // The knob never went back to the start meanwhile.
        for (qint64 shown : std::as_const(knob))
            QVERIFY2(shown >= tapped - tolerance, qPrintable(QString::number(shown)));
    }

    void lastTapWinsWhileTheFirstLoads_data()
    {
        // How long the audio server stops answering from the moment A's file is handed to the player.
        QTest::addColumn<int>("serverHeldMs");
        QTest::newRow("audio server answering") << 0;
        QTest::newRow("audio server held 4 s") << 4000;
    }
    void lastTapWinsWhileTheFirstLoads()
    {
        QFETCH(int, serverHeldMs);
        if (!_pulse)
            QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        // A comes at once; B's download takes 1.5 s, time enough for A to load meanwhile.
        m.serveClip(QStringLiteral("/uploads/a.wav"), 5);
        m.serveClip(QStringLiteral("/uploads/b.wav"), 5, std::chrono::milliseconds(1500));
        WatchedClipPlayer player;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        const VoicePlaybackController::Clip a
            = m.clip(QStringLiteral("a"), QStringLiteral("/uploads/a.wav"), 5000);
        const VoicePlaybackController::Clip b
            = m.clip(QStringLiteral("b"), QStringLiteral("/uploads/b.wav"), 5000);
        // B is tapped the moment A's file is handed to the player, while it loads.
        bool playing = false;
        connect(&player, &AudioClipPlayer::playingChanged, &player, [&](bool now) { playing = now; });
        std::optional<bool> playingAtTap;
        player.onSource = [&](const QString &) {
            if (player.sources.size() != 1)
                return;
            if (serverHeldMs > 0)
                QVERIFY(_pulse->freezeFor(serverHeldMs));
            QTimer::singleShot(0, &player, [&] {
                playingAtTap = playing;
                voice.toggle(b);
            });
        };
        // What the player played from B's tap on, and whether B's button showed playing over A.
        QStringList played;
        bool bShownOverA = false;
        connect(&player, &AudioClipPlayer::playingChanged, &player, [&](bool now) {
            if (playingAtTap && now)
                played << player.source();
        });
        connect(&voice, &VoicePlaybackController::clipChanged, &voice, [&] {
            bShownOverA = bShownOverA || (voice.isPlaying(QStringLiteral("b")) && player.sources.size() == 1);
        });
        fakes::WindowPulse window;
        voice.toggle(a);
        QTRY_VERIFY(playingAtTap.has_value());
        QVERIFY(!*playingAtTap);
        QTRY_VERIFY_WITH_TIMEOUT(voice.isPlaying(QStringLiteral("b")) && player.sources.size() == 2, 15000);
        // B only; twice when the player reported B ended as it began and it was played again.
        QVERIFY(!played.isEmpty());
        for (const QString &source : std::as_const(played))
            QCOMPARE(source, player.source());
        QVERIFY(!bShownOverA);
        QVERIFY(!voice.isPlaying(QStringLiteral("a")));
        voice.stop();
        QVERIFY2(window.longestWaitMs() < 1000, qPrintable(QString::number(window.longestWaitMs())));
    }

    void clipThatCannotBeHadShowsNotice()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        FakeClipPlayer player;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        QSignalSpy failed(&voice, &VoicePlaybackController::loadFailed);
        // A peer's message naming a local file is refused without reading it; a missing upload fails.
        voice.toggle({QStringLiteral("p"), QStringLiteral("/etc/passwd"), false, 1000});
        QTRY_COMPARE(failed.size(), 1);
        voice.toggle({QStringLiteral("q"), QStringLiteral("/uploads/missing.m4a"), false, 1000});
        QTRY_COMPARE(failed.size(), 2);
        QVERIFY(!player.calls.contains(QStringLiteral("play")));
    }

    void clipThePlayerCannotPlayIsSaid()
    {
        if (!_pulse)
            QSKIP(qPrintable(QStringLiteral("no private PulseAudio here: ") + _pulseError));
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        m.stack.server().http().setReply(
            QStringLiteral("/uploads/broken.wav"),
            HttpFakeServer::Reply {200, QByteArray(4000, 'x'), "audio/wav", {}, {}});
        WatchedClipPlayer player;
        VoicePlaybackController voice(&m.media, m.stack.serverUrl(), &player);
        QSignalSpy failed(&voice, &VoicePlaybackController::playFailed);
        voice.toggle(m.clip(QStringLiteral("x"), QStringLiteral("/uploads/broken.wav"), 3000));
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 15000);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("x"));
        // Once, however many errors the player reports for it.
        QTest::qWait(500);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!voice.isPlaying(QStringLiteral("x")));
    }

    void minutesRecordingIsFetchedWithTheToken()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        m.stack.server().http().setReply(QStringLiteral("/uploads/rec.m4a"),
                                         HttpFakeServer::Reply::text("rec"));
        m.list();
        m.stack.incoming(QStringLiteral("min"), QStringLiteral("Ata"),
                         {{QStringLiteral("kind"), QStringLiteral("meeting_minutes")},
                          {QStringLiteral("attachment_url"), QStringLiteral("/uploads/rec.m4a")},
                          {QStringLiteral("meeting_minutes"),
                           QJsonObject {{QStringLiteral("title"), QStringLiteral("Sprint")},
                                        {QStringLiteral("summary"), QStringLiteral("Resumo")}}}});
        QVERIFY(m.stack.waitCount(1));
        QTest::mouseClick(m.list().view()->viewport(), Qt::LeftButton, {},
                          m.point(QStringLiteral("min"), &RowLayout::minutesPlay));
        QTRY_COMPARE(m.stack.server().http().requestsTo(QStringLiteral("/uploads/rec.m4a")).size(), 1);
        QCOMPARE(m.stack.server()
                     .http()
                     .requestsTo(QStringLiteral("/uploads/rec.m4a"))
                     .first()
                     .header("X-Auth-Token"),
                 QByteArray("tok-ana"));
        QTRY_VERIFY(m.player->calls.contains(QStringLiteral("play")));
    }

    void transcriptStates()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        const QByteArray clip("RIFF-voz-da-ana");
        const auto outcome = fakes::waitTask(m.stack.cubit.uploadAndSendFile(
            clip, QStringLiteral("voz.m4a"), std::nullopt, clip.size(), MessageType::audioPtt));
        QVERIFY(outcome && outcome->ok());
        const QString stored = m.stack.server().files().lastStoredName();
        QTRY_VERIFY(m.stack.state().currentMessages().last().isRead);
        const QString id = m.stack.state().currentMessages().last().id;
        MessageListView *view = m.list().view();
        const int row = m.list().filtered()->rowOf(id);
        QTRY_VERIFY(!view->layoutFor(row).transcribeButton.isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, m.point(id, &RowLayout::transcribeButton));
        QTRY_VERIFY(!view->layoutFor(row).transcript.isEmpty());
        QCOMPARE(view->layoutFor(row).transcript.layout->text(),
                 fakes::FakeChatFiles::transcriptFor(stored, clip.size()));
        QVERIFY(view->layoutFor(row).transcribeButton.isNull());

        // A clip whose transcript is in the cache shows it at once, wider.
        const QByteArray other("RIFF-guardado");
        QVERIFY(fakes::waitTask(m.stack.cubit.uploadAndSendFile(other, QStringLiteral("g.m4a"), std::nullopt,
                                                                other.size(), MessageType::audioPtt)));
        QTRY_VERIFY(m.stack.state().currentMessages().last().isRead);
        const MessageEntity sent = m.stack.state().currentMessages().last();
        m.stack.transcription.saveToCache(
            *sent.attachmentUrl, {QStringLiteral("já transcrito"), QString(), QStringLiteral("pt-BR"), 0.7});
        view->invalidateAll();
        const RowLayout &cached = view->layoutFor(m.list().filtered()->rowOf(sent.id));
        QCOMPARE(cached.transcript.layout->text(), QStringLiteral("já transcrito"));
        QVERIFY(cached.playerCard.width() > 260);
    }

    void seekingOnTheWaveform_data()
    {
        // Pointer path as fractions of the bar row: pressed at the first, moved through the rest,
        // released at the last; the clip's position after the release, and whether it was a drag.
        QTest::addColumn<QList<qreal>>("path");
        QTest::addColumn<qint64>("positionMs");
        // The time under the waveform before play: it follows the knob.
        QTest::addColumn<QString>("shown");
        QTest::newRow("press at a quarter") << QList<qreal> {0.25} << qint64(5000) << "00:05";
        QTest::newRow("press a quarter, drag to three quarters")
            << QList<qreal> {0.25, 0.5, 0.75} << qint64(15000) << "00:15";
        QTest::newRow("drag past the end") << QList<qreal> {0.5, 1.4} << qint64(20000) << "00:20";
        QTest::newRow("drag back before the start") << QList<qreal> {0.5, -0.3} << qint64(0) << "0:00";
    }
    void seekingOnTheWaveform()
    {
        QFETCH(QList<qreal>, path);
        QFETCH(qint64, positionMs);
        QFETCH(QString, shown);
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        m.list();
        m.stack.incoming(
            QStringLiteral("c1"), QString(),
            {{QStringLiteral("kind"), QStringLiteral("audio_ptt")},
             {QStringLiteral("audio_duration"), 20},
             {QStringLiteral("attachment_url"), m.url(QStringLiteral("/uploads/a.m4a")).toString()}});
        QVERIFY(m.stack.waitCount(1));
        MessageListView *view = m.list().view();
        const int row = m.list().filtered()->rowOf(QStringLiteral("c1"));
        const QRect bars = view->layoutFor(row).waveform;
        const auto at = [&](qreal fraction) {
            return view->toViewport(row,
                                    QPoint(bars.left() + qRound(fraction * bars.width()), bars.center().y()));
        };
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(path.first()));
        for (qsizetype i = 1; i < path.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, at(path[i]), viewport->mapToGlobal(at(path[i])), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            // While dragging, the knob is the dragging one.
            QCOMPARE(view->paintStateFor(row).knob, AudioWaveform::Knob::dragging);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(path.last()));
        QCOMPARE(m.list().rows()->voice()->position(QStringLiteral("c1")), positionMs);
        QVERIFY(view->paintStateFor(row).knob != AudioWaveform::Knob::dragging);
        const RowPaintState released = view->paintStateFor(row);
        QVERIFY(!released.playing);
        QCOMPARE(timeline::voicePositionText(released.positionMs, view->layoutFor(row).clipSeconds,
                                             released.playing),
                 shown);
        if (path.size() > 1) {
            // The picture mid-drag: the knob and its time label.
            QTest::mousePress(viewport, Qt::LeftButton, {}, at(0.2));
            QMouseEvent move(QEvent::MouseMove, at(0.6), viewport->mapToGlobal(at(0.6)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(&m.list(),
                                                                  QStringLiteral("timeline_voice_seek_drag"))
                         .isEmpty());
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0.6));
        }
    }

    void storedTranscriptShowsAtFirstShow_data()
    {
        // What an earlier run left in the preferences for the clip, and the transcript shown at once.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("kept transcript")
            << R"({"transcript":"guardado antes","summary":"s","language":"pt-BR","confidence":0.9})"
            << "guardado antes";
        QTest::newRow("nothing kept") << QString() << QString();
        QTest::newRow("unreadable entry") << "not json" << QString();
    }
    void storedTranscriptShowsAtFirstShow()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        if (!stored.isEmpty())
            m.stack.preferences->setValue(QStringLiteral("corvanek_audio_tx_a.m4a"), stored);
        m.list();
        m.stack.incoming(
            QStringLiteral("c1"), QString(),
            {{QStringLiteral("kind"), QStringLiteral("audio_ptt")},
             {QStringLiteral("attachment_url"), m.url(QStringLiteral("/uploads/a.m4a")).toString()}});
        QVERIFY(m.stack.waitCount(1));
        const RowLayout &layout
            = m.list().view()->layoutFor(m.list().filtered()->rowOf(QStringLiteral("c1")));
        QCOMPARE(layout.transcript.isEmpty() ? QString() : layout.transcript.layout->text(), shown);
        QCOMPARE(layout.transcribeButton.isNull(), !shown.isEmpty());
        // Showing the row asked nothing of the server.
        QVERIFY(testsupport::flushHttpThrough(m.stack.http, m.stack.server().http()));
        QVERIFY(m.stack.server().http().requestsTo(QStringLiteral("/api/ai/transcribe")).isEmpty());
    }

    // A conversation holding more pictures than the list keeps decoded: the rows drawn long ago give
    // their pixels up and get them again when drawn, at the same height; the newest keep theirs.
    // A long conversation asks only the pictures whose rows come near the view, each once as it comes;
    // those let go beyond the list's budget are asked again when their rows come back.
    void picturesAreAskedAsTheirRowsComeNear()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        constexpr int kPictures = 40;
        for (int i = 0; i < kPictures; ++i) {
            m.stack.incoming(QStringLiteral("p%1").arg(i), QStringLiteral("foto.jpg"),
                             {{QStringLiteral("kind"), QStringLiteral("image")},
                              {QStringLiteral("attachment_url"),
                               m.url(QStringLiteral("/uploads/p%1.jpg").arg(i)).toString()}});
        }
        QVERIFY(m.stack.waitCount(kPictures));
        // Each picture as the image cache hands it: 412 × 260, about 420 KiB decoded.
        QHash<QString, int> asked;
        TimelineServices services;
        services.media = &m.media;
        services.chatServer = m.stack.serverUrl();
        services.hooks.loadImage = [&asked](const QString &url, QSize, QObject *,
                                            std::function<void(std::optional<QImage>)> done) {
            ++asked[QUrl(url).fileName()];
            QImage picture(412, 260, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::darkCyan);
            done(picture);
        };
        ChannelMessageList list(m.stack.cubit, ChannelMessageList::Options {}, services);
        list.resize(720, 620);
        list.show();
        MessageListView *view = list.view();
        QTRY_COMPARE(view->rowCount(), kPictures);
        const QString newest = QStringLiteral("p%1.jpg").arg(kPictures - 1);
        QTRY_VERIFY(asked.contains(newest));
        // Every row measured, the far ones ask nothing.
        view->refineAll();
        QVERIFY(m.stack.flush());
        QVERIFY2(asked.size() < kPictures / 4, qPrintable(QString::number(asked.size())));
        QVERIFY(!asked.contains(QStringLiteral("p0.jpg")));

        // Scrolled up to the oldest: each picture asked once, as its row comes near.
        const int oldest = list.filtered()->rowOf(QStringLiteral("p0"));
        for (int row = kPictures - 1; row >= oldest; --row) {
            view->verticalScrollBar()->setValue(view->rowTop(row));
            QVERIFY(m.stack.flush());
        }
        QTRY_VERIFY(!view->paintStateFor(oldest).image.isNull());
        QCOMPARE(asked.size(), kPictures);
        QCOMPARE(std::count(asked.cbegin(), asked.cend(), 1), kPictures);

        // The newest was let go on the way: back at the end it is asked again, once, and comes back at
        // its row's height.
        const int last = list.filtered()->rowOf(QStringLiteral("p%1").arg(kPictures - 1));
        const int height = view->rowHeight(last);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTRY_VERIFY(!view->paintStateFor(last).image.isNull());
        QCOMPARE(asked.value(newest), 2);
        QCOMPARE(view->rowHeight(last), height);
    }

    void heavyPictureIsShownAfterOneRequest_data() { testsupport::addPhonePhotoRows(); }
    void heavyPictureIsShownAfterOneRequest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, atLeast);
        QVERIFY(bytes.size() >= atLeast);
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        const QString path = QStringLiteral("/uploads/grande.png");
        MessageListView *view = p.show().view();
        QVERIFY(p.sendPicture(QStringLiteral("g1"), path, bytes, 1));
        const int row = p.list->filtered()->rowOf(QStringLiteral("g1"));
        // Drawn in its box at its own shape, pixel for pixel.
        const QImage picture = view->paintStateFor(row).image;
        const QRect box = p.shownBox(QStringLiteral("g1"));
        QCOMPARE(box.size(), picture.size());
        QCOMPARE(box.height(), 260);
        const QImage frame = view->viewport()->grab().toImage();
        for (const QPoint at : {QPoint(20, 20), QPoint(box.width() / 2, 130), QPoint(box.width() - 30, 200)})
            QCOMPARE(frame.pixelColor(box.topLeft() + at), picture.pixelColor(at));
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(
                     p.list.get(),
                     QStringLiteral("timeline_heavy_picture_%1mb").arg(double(bytes.size()) / 1e6, 0, 'f', 1))
                     .isEmpty());
        QVERIFY(p.settled());
        QCOMPARE(p.stack.server().http().requestsTo(path).size(), 1);
    }

    // The full view of a phone photo on a large window: every size it asks while open comes from one
    // request; once it is gone, nothing holds the pixels it showed, and the cache hands out nothing of
    // it: the next view of it asks again.
    void fullViewPictureGoesWithTheView_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("resized");
        QTest::newRow("12 MB JPEG, 3840 x 2160 shrunk")
            << fakes::SyntheticPicture::noise({3696, 2772}, "JPEG") << QSize(3840, 2160) << QSize(3000, 1700);
        QTest::newRow("5 MB PNG, 1920 x 1080 grown")
            << fakes::SyntheticPicture::noise({1504, 1126}, "PNG") << QSize(1920, 1080) << QSize(2400, 1500);
    }
    void fullViewPictureGoesWithTheView()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, window);
        QFETCH(QSize, resized);
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        const QString path = QStringLiteral("/uploads/foto-celular.jpg");
        p.stack.server().http().setReply(path, {200, bytes, "image/jpeg", {}, {}});
        const QSize own = pictureSize(bytes);
        ChannelMessageList &list = p.show();
        list.resize(window);
        p.picture(QStringLiteral("g1"), path);
        QVERIFY(p.stack.waitCount(1));
        MessageListView *view = list.view();
        const int row = list.filtered()->rowOf(QStringLiteral("g1"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->paintStateFor(row).image.isNull(), 20000);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p.shownBox(QStringLiteral("g1")).center());
        QPointer<ImageFullView> full;
        QTRY_VERIFY((full = list.findChild<ImageFullView *>()) && full->isVisible());
        const auto shown = [&full] {
            for (QGraphicsItem *item : full->scene()->items()) {
                if (auto *picture = dynamic_cast<QGraphicsPixmapItem *>(item))
                    return picture->pixmap().size();
            }
            return QSize();
        };
        // The picture fitted to the view, never past its own pixels (the view fits the thumbnail's shape,
        // a few pixels off the photo's).
        const auto fitted = [&] {
            const QSize expected = own.scaled(full->viewport()->size(), Qt::KeepAspectRatio).boundedTo(own);
            return qAbs(shown().width() - expected.width()) <= 6
                && qAbs(shown().height() - expected.height()) <= 6;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fitted(), 20000);
        QCOMPARE(p.stack.server().http().requestsTo(path).size(), 2);
        list.resize(resized);
        QTRY_COMPARE(list.findChild<tulvane::TulvaneModalLayer *>()->size(), resized);
        QTRY_VERIFY_WITH_TIMEOUT(fitted(), 20000);
        const QSize asked = p.fullViewAsked.last();
        const QSize held = shown();
        QCOMPARE(p.stack.server().http().requestsTo(path).size(), 2);
        QVERIFY(p.fullViewPixels.alive() > 0);

        full->window()->findChild<QToolButton *>(QStringLiteral("imageFullViewClose"))->click();
        QTRY_VERIFY(!full);
        QTRY_COMPARE(p.fullViewPixels.alive(), 0);
        QObject next;
        std::optional<QImage> again;
        cachedImageLoader(p.pictures)(
            p.url(path).toString(), asked, &next,
            [&again](std::optional<QImage> picture) { again = picture.value_or(QImage()); });
        QTRY_VERIFY_WITH_TIMEOUT(again.has_value(), 20000);
        QCOMPARE(again->size(), held);
        QCOMPARE(p.stack.server().http().requestsTo(path).size(), 3);
    }

    // A phone photo from Bia reaching a list that rests at its end: when it lands, the list is still at
    // its end, with the bubble's lower edge and its time in view.
    void pictureLandingAtTheEndIsSeenWhole_data() { testsupport::addPhonePhotoRows(); }
    void pictureLandingAtTheEndIsSeenWhole()
    {
        QFETCH(QByteArray, bytes);
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        for (int i = 0; i < 20; ++i)
            p.stack.incoming(QStringLiteral("t%1").arg(i),
                             QStringLiteral("Mensagem %1 antes da foto").arg(i));
        QVERIFY(p.stack.waitCount(20));
        MessageListView *view = p.show().view();
        QVERIFY(QTest::qWaitForWindowExposed(p.list.get()));
        QTRY_VERIFY(view->isAtBottom() && !view->isScrollAnimating());
        QVERIFY(p.sendPicture(QStringLiteral("g1"), QStringLiteral("/uploads/chegando.png"), bytes, 21));
        const int row = p.list->filtered()->rowOf(QStringLiteral("g1"));
        QTRY_VERIFY(!view->isScrollAnimating());
        QVERIFY(view->isAtBottom());
        const RowLayout &layout = view->layoutFor(row);
        const QRect shown = view->viewport()->rect();
        QVERIFY(shown.contains(view->toViewport(row, layout.bubble.bottomLeft())));
        QVERIFY(shown.contains(view->toViewport(row, layout.time.bottomRight())));
        // Drawn so: the picture's last lines are on screen as they are in the picture.
        const QImage picture = view->paintStateFor(row).image;
        const QRect box = p.shownBox(QStringLiteral("g1"));
        const QImage frame = view->viewport()->grab().toImage();
        for (const int x : {20, box.width() / 2, box.width() - 30})
            QCOMPARE(frame.pixelColor(box.bottomLeft() + QPoint(x, -12)),
                     picture.pixelColor(x, box.height() - 13));
        // At rest for the picture: the pointer off the list and its hover bar gone.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        QTRY_VERIFY(!p.list->rows()->hoverBar()->isVisible());
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(
                     p.list.get(),
                     QStringLiteral("timeline_picture_landed_at_end_%1mb")
                         .arg(double(bytes.size()) / 1e6, 0, 'f', 1))
                     .isEmpty());
    }

    // Scrolling back over pictures whose pixels the list let go (beyond its decoded budget) while the
    // image cache keeps their bytes: each shows in the first frame it is in view, not an empty box.
    void picturesLetGoShowInTheirFirstFrameBack()
    {
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        constexpr int kPictures = 40;
        for (int i = 0; i < kPictures; ++i) {
            const QString path = QStringLiteral("/uploads/f%1.png").arg(i);
            p.stack.server().http().setReply(path,
                                             {200, plainPicture(pictureColour(i)), "image/png", {}, {}});
            p.picture(QStringLiteral("f%1").arg(i), path);
        }
        QVERIFY(p.stack.waitCount(kPictures));
        MessageListView *view = p.show().view();
        QTRY_COMPARE(view->rowCount(), kPictures);
        view->refineAll();
        // Scrolled through once from the top: each picture is asked as its row comes near.
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            QVERIFY(p.stack.flush());
            bar->setValue(bar->value() + view->viewport()->height() / 2);
        }
        // Every picture arrived (its box took the picture's height) and the view rests at the end.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(p.stack.state().currentMessages().cbegin(), p.stack.state().currentMessages().cend(),
                        [&](const MessageEntity &m) {
                            return view->layoutFor(p.list->filtered()->rowOf(m.id)).media.height() == 260;
                        }),
            10000);
        QVERIFY(p.settled());
        view->jumpToBottom();
        QList<int> letGo;
        for (int row = 0; row < kPictures; ++row) {
            if (view->paintStateFor(row).image.isNull())
                letGo.append(row);
        }
        QVERIFY2(letGo.size() >= 5, qPrintable(QStringLiteral("%1 let go").arg(letGo.size())));

        // Wheel-sized steps up to the top, each frame taken at once, before the event loop turns.
        QSet<int> seen;
        while (bar->value() > 0) {
            bar->setValue(bar->value() - 120);
            const QImage frame = view->viewport()->grab().toImage();
            const QRect viewport = view->viewport()->rect();
            for (int row = view->rowAt(view->scrollValue());
                 row >= 0 && row < kPictures && view->rowTop(row) < view->scrollValue() + viewport.height();
                 ++row) {
                const QString id = p.list->filtered()->message(row).id;
                const QRect visible = p.shownBox(id).adjusted(12, 12, -12, -12) & viewport;
                if (visible.height() < 4)
                    continue;
                const QColor expected = pictureColour(id.mid(1).toInt());
                const QColor shown = frame.pixelColor(visible.center());
                QVERIFY2(near(shown, expected),
                         qPrintable(QStringLiteral("%1 shows %2, not %3 (step to %4)")
                                        .arg(id, shown.name(), expected.name())
                                        .arg(bar->value())));
                seen.insert(row);
            }
        }
        for (int row : letGo)
            QVERIFY(seen.contains(row));
        // At rest for the picture: the pointer off the list and its hover bar gone.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        QTRY_VERIFY(!p.list->rows()->hoverBar()->isVisible());
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(
                     p.list.get(), QStringLiteral("timeline_pictures_scrolled_back"))
                     .isEmpty());
    }

    // Pictures as users send them, each through the image cache and a row: shown as it is (its pixels in
    // its box, and in the full view), or, when no reader here takes it, its file is offered and opens.
    void untidyPicturesShowOrOfferTheirFile_data() { testsupport::addUntidyPictureRows(); }
    void untidyPicturesShowOrOfferTheirFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QFETCH(QColor, middle);
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        const QString name
            = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString path = QStringLiteral("/uploads/") + name;
        MessageListView *view = p.show().view();
        QCOMPARE(p.sendPicture(QStringLiteral("u1"), path, bytes, 1), shown);
        const int row = p.list->filtered()->rowOf(QStringLiteral("u1"));
        const QRect box = p.shownBox(QStringLiteral("u1"));
        const QString artefact = QStringLiteral("timeline_untidy_picture_") + name;
        if (!shown) {
            QVERIFY(view->paintStateFor(row).imageFailed);
            const RowLayout &layout = view->layoutFor(row);
            QVERIFY(!layout.download.isNull());
            QVERIFY(box.contains(view->toViewport(row, layout.download.center())));
            QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(p.list.get(), artefact).isEmpty());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->toViewport(row, layout.download.center()));
            QTRY_COMPARE_WITH_TIMEOUT(p.opened.size(), 1, 20000);
            QFile file(p.opened.first().toLocalFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == bytes);
            return;
        }
        const QImage picture = view->paintStateFor(row).image;
        const QImage frame = view->viewport()->grab().toImage();
        if (middle.isValid()) {
            QVERIFY2(showsNear(frame, box.center(), middle),
                     qPrintable(frame.pixelColor(box.center()).name()));
        } else {
            QCOMPARE(box.size(), picture.size());
            for (const QPoint at :
                 {QPoint(20, 20), box.center() - box.topLeft(), QPoint(box.width() - 30, box.height() - 30)})
                QCOMPARE(frame.pixelColor(box.topLeft() + at), picture.pixelColor(at));
        }
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(p.list.get(), artefact).isEmpty());

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        QPointer<ImageFullView> full = openFullView(*p.list);
        QVERIFY(full);
        const auto held = [&full] {
            for (QGraphicsItem *item : full->scene()->items()) {
                if (auto *item2 = dynamic_cast<QGraphicsPixmapItem *>(item))
                    return item2->pixmap().size();
            }
            return QSize();
        };
        // The picture at the size the view fits it to, whichever is its longer side. Its own size is read
        // from its header once: decoding megapixels at every look took seconds each on a busy machine.
        const QSize own = pictureSize(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(held().width() >= full->viewport()->width() - 2
                                     || held().height() >= full->viewport()->height() - 2 || held() == own,
                                 60000);
        if (middle.isValid()) {
            const QImage whole = full->viewport()->grab().toImage();
            QVERIFY2(showsNear(whole, whole.rect().center(), middle),
                     qPrintable(whole.pixelColor(whole.rect().center()).name()));
        }
        QVERIFY(
            !testsupport::ScreenArtifacts::saveScreenshot(full->window(), artefact + QStringLiteral("_full"))
                 .isEmpty());
        full->window()->findChild<QToolButton *>(QStringLiteral("imageFullViewClose"))->click();
        QTRY_VERIFY(!full);
    }

    // An animated picture plays in its bubble and in the full view, and holds nothing once its row is
    // scrolled away or the list is hidden; back in view it plays again.
    void animatedPicturePlaysOnlyInView()
    {
        Pictures p;
        QVERIFY(p.stack.signInAndOpen());
        MessageListView *view = p.show().view();
        QVERIFY(QTest::qWaitForWindowExposed(p.list.get()));
        QVERIFY(p.sendPicture(QStringLiteral("a1"), QStringLiteral("/uploads/anima.gif"),
                              fakes::gifOf(testsupport::movingFrames(), testsupport::kMovingFrameMs), 1));
        const auto boxGrab = [&] {
            const QRect box = p.shownBox(QStringLiteral("a1"));
            return view->viewport()->grab(box).toImage();
        };
        // Playing, the box shows another frame soon; a busy machine only makes that later.
        const auto moves = [&](const QString &artefact) {
            const QImage before = boxGrab();
            const bool moved = QTest::qWaitFor([&] { return boxGrab() != before; }, 10000);
            testsupport::ScreenArtifacts::saveScreenshot(p.list.get(), artefact);
            return moved;
        };
        QVERIFY(moves(QStringLiteral("timeline_animated_picture_playing")));
        QCOMPARE(playingPictures(p.list.get()), 1);

        // Scrolled out of view by what follows it: nothing plays, and the list stays still.
        for (int i = 0; i < 12; ++i)
            p.stack.incoming(QStringLiteral("t%1").arg(i),
                             QStringLiteral("Mensagem %1 depois da animação").arg(i));
        QVERIFY(p.stack.waitCount(13));
        QTRY_VERIFY(view->isAtBottom() && !view->isScrollAnimating());
        const int row = p.list->filtered()->rowOf(QStringLiteral("a1"));
        QVERIFY(!view->visualRect(p.list->filtered()->index(row, 0)).intersects(view->viewport()->rect()));
        QTRY_COMPARE(playingPictures(p.list.get()), 0);
        const QImage still = view->viewport()->grab().toImage();
        QTest::qWait(500);
        QCOMPARE(view->viewport()->grab().toImage(), still);
        testsupport::ScreenArtifacts::saveScreenshot(p.list.get(),
                                                     QStringLiteral("timeline_animated_picture_away"));

        // Back in view it plays; a hidden list plays nothing.
        view->verticalScrollBar()->setValue(0);
        QTRY_COMPARE(playingPictures(p.list.get()), 1);
        QVERIFY(moves(QStringLiteral("timeline_animated_picture_back")));
        p.list->hide();
        QTRY_COMPARE(playingPictures(p.list.get()), 0);
        p.list->show();
        QTRY_COMPARE(playingPictures(p.list.get()), 1);

        // The full view plays it too, at the size it shows it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p.shownBox(QStringLiteral("a1")).center());
        QPointer<ImageFullView> full = openFullView(*p.list);
        QVERIFY(full);
        // The colour in the picture's middle (the bubble still plays under the dark barrier).
        const auto middleColour = [&full] {
            const QList<QGraphicsItem *> items = full->scene()->items();
            const QPoint middle = full->mapFromScene(items.first()->sceneBoundingRect().center());
            return full->viewport()->grab().toImage().pixelColor(middle);
        };
        const QColor first = middleColour();
        QVERIFY2(QTest::qWaitFor([&] { return !near(first, middleColour()); }, 10000),
                 qPrintable(first.name()));
        testsupport::ScreenArtifacts::saveScreenshot(full->window(),
                                                     QStringLiteral("timeline_animated_picture_full_view"));
        full->window()->findChild<QToolButton *>(QStringLiteral("imageFullViewClose"))->click();
        QTRY_VERIFY(!full);
    }

    void videoTileLoadsOnceAndFailsForGood()
    {
        Media m;
        QVERIFY(m.stack.signInAndOpen());
        m.stack.server().http().setReply(
            QStringLiteral("/uploads/slow.mp4"),
            HttpFakeServer::Reply::text("not a video", 404).after(std::chrono::milliseconds(400)));
        m.list();
        m.stack.incoming(
            QStringLiteral("v1"), QStringLiteral("clip"),
            {{QStringLiteral("kind"), QStringLiteral("video")},
             {QStringLiteral("attachment_url"), m.url(QStringLiteral("/uploads/slow.mp4")).toString()}});
        QVERIFY(m.stack.waitCount(1));
        const QPoint tile = m.point(QStringLiteral("v1"), &RowLayout::media);
        QTest::mouseClick(m.list().view()->viewport(), Qt::LeftButton, {}, tile);
        QVERIFY(m.list().rows()->video()->isLoading(QStringLiteral("v1")));
        QTest::mouseClick(m.list().view()->viewport(), Qt::LeftButton, {}, tile);
        QTRY_VERIFY(m.list().rows()->video()->hasFailed(QStringLiteral("v1")));
        QCOMPARE(m.stack.server().http().requestsTo(QStringLiteral("/uploads/slow.mp4")).size(), 1);
        // The error icon has no action: another tap asks nothing.
        QTest::mouseClick(m.list().view()->viewport(), Qt::LeftButton, {}, tile);
        QVERIFY(!m.list().rows()->video()->isLoading(QStringLiteral("v1")));
        QVERIFY(m.stack.flush());
        QCOMPARE(m.stack.server().http().requestsTo(QStringLiteral("/uploads/slow.mp4")).size(), 1);
    }

private:
    std::unique_ptr<fakes::PrivatePulseAudio> _pulse;
    QString _pulseError;
};

QTEST_MAIN(TestTimelineMedia)
#include "tst_timeline_media.moc"
