// Guards the timeline's media against the chat and upload fakes: one player for every clip (speed,
// seeking while paused, one clip pausing another), the meeting recording fetched with the token,
// transcript states, and the video tile's single load and final failure.

#include "core/services/authenticated_media.h"
#include "fakes/fake_chat_files.h"
#include "fakes/task_wait.h"
#include "features/chat/presentation/widgets/timeline/audio_clip_player.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/inline_video_controller.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "features/chat/presentation/widgets/timeline/voice_playback_controller.h"
#include "support/screen_artifacts.h"
#include "support/sentinel_barrier.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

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
    AuthenticatedMedia media {stack.http, stack.session(), cache.path()};
    FakeClipPlayer *player = nullptr;
    std::unique_ptr<ChannelMessageList> _list;
};

} // namespace

class TestTimelineMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        Q_EMIT player.ended();
        QVERIFY(!voice.isPlaying(QStringLiteral("a")));
        QCOMPARE(voice.position(QStringLiteral("a")), 0);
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
        QTest::newRow("press at a quarter") << QList<qreal> {0.25} << qint64(5000);
        QTest::newRow("press a quarter, drag to three quarters")
            << QList<qreal> {0.25, 0.5, 0.75} << qint64(15000);
        QTest::newRow("drag past the end") << QList<qreal> {0.5, 1.4} << qint64(20000);
        QTest::newRow("drag back before the start") << QList<qreal> {0.5, -0.3} << qint64(0);
    }
    void seekingOnTheWaveform()
    {
        QFETCH(QList<qreal>, path);
        QFETCH(qint64, positionMs);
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
    void picturesBeyondTheBudgetAreAskedAgain()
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
        view->refineAll();
        QTRY_COMPARE(asked.size(), kPictures);

        // The oldest was let go: drawing it has nothing yet and asks for it again, once; it comes back
        // at the row's height.
        const int oldest = list.filtered()->rowOf(QStringLiteral("p0"));
        const int height = view->rowHeight(oldest);
        QVERIFY(view->paintStateFor(oldest).image.isNull());
        QTRY_VERIFY(!view->paintStateFor(oldest).image.isNull());
        QCOMPARE(asked.value(QStringLiteral("p0.jpg")), 2);
        QCOMPARE(view->rowHeight(oldest), height);
        // The newest kept its pixels.
        const int newest = list.filtered()->rowOf(QStringLiteral("p%1").arg(kPictures - 1));
        QVERIFY(!view->paintStateFor(newest).image.isNull());
        QCOMPARE(asked.value(QStringLiteral("p%1.jpg").arg(kPictures - 1)), 1);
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
};

QTEST_MAIN(TestTimelineMedia)
#include "tst_timeline_media.moc"
