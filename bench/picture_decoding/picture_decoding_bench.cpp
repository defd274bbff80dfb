// The window while a 6000 x 6000 PNG from the chat server is fetched and decoded by the image cache at a
// full view's size, and then decoded again at a new size from what the cache holds (the full view
// resized): the longest stretch between two ticks of a 10 ms timer from the request to the picture,
// against the same stretch while the same picture decodes on a plain thread beside the event loop (the
// machine's own delay to a timer with one core busy). Goal: within 50 ms, or within twice the baseline
// where the machine itself delays a timer more; a miss exits with 1. Each picture must arrive at the size
// asked.
//
//   bench_picture_decoding [rounds]   (default 3)

#include "../bench_verdict.h"
#include "core/services/authenticated_media.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/media_image_cache.h"
#include "core/services/picture_scaling.h"
#include "core/services/secure_session_storage.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_chat_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vesk;

namespace {

constexpr qint64 kGoalMs = 50;
// A full view's size on a large screen, and the size it asks once its window shrinks.
constexpr QSize kFullView {1600, 1600};
constexpr QSize kResized {1300, 1300};

// The longest stretch in ms between two ticks of a 10 ms timer from `start()` until `done()` holds.
qint64 longestStretch(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(10);
    clock.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return std::max(longest, clock.elapsed() - last);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    fakes::FakeChatServer chat;
    if (!chat.listen())
        return notMeasured("bench_picture_decoding", "the chat server did not listen");
    const QByteArray png = fakes::largePng();
    QTemporaryDir folder;
    HttpClient http(QList<QUrl> {chat.baseUrl()});
    SecureSessionStorage session(folder.filePath(QStringLiteral("session.json")),
                                 std::make_shared<InMemoryDataProtector>());
    AuthenticatedMedia media(http, session, chat.baseUrl());
    std::printf("bench_picture_decoding: a %.1f MB 6000 x 6000 PNG\n", double(png.size()) / 1e6);
    for (int round = 0; round < rounds; ++round) {
        QThread *plain = nullptr;
        const qint64 baseline = longestStretch(
            [&] {
                plain = QThread::create(
                    [&png] { picture_scaling::decode(png, kFullView, picture_scaling::Fit::within); });
                plain->start();
            },
            [&] { return plain->isFinished(); });
        plain->wait();
        delete plain;

        const QString path = QStringLiteral("/uploads/ampla-%1.png").arg(round);
        chat.http().setReply(path, {200, png, "image/png", {}, {}});
        MediaImageCache cache(http, media, std::chrono::minutes(2));
        QObject viewer;
        // The picture at `size` for the viewer, timed from the ask to the answer.
        const auto shownAt = [&](QSize size) {
            QImage shown;
            const qint64 window = longestStretch(
                [&] {
                    cache.load(path, size, MediaImageCache::Fit::within, &viewer,
                               [&shown](const QImage &picture) {
                                   shown = picture.isNull() ? QImage(1, 1, QImage::Format_RGB32) : picture;
                               });
                },
                [&] { return !shown.isNull(); });
            return std::pair {window, shown.size()};
        };
        const auto [fetched, fetchedSize] = shownAt(kFullView);
        const auto [resized, resizedSize] = shownAt(kResized);
        if (fetchedSize != kFullView || resizedSize != kResized)
            return notMeasured("bench_picture_decoding", "a picture did not arrive at the size asked");
        for (const auto &[what, window] : {std::pair {"fetched and decoded", fetched},
                                           std::pair {"decoded at a new size from what it holds", resized}}) {
            const bool met = window <= std::max(kGoalMs, 2 * baseline);
            std::printf(
                "round %d: longest stretch without a tick %lld ms while the cache %s, %lld ms beside a "
                "plain decode (goal: within %lld ms or twice that) %s\n",
                round + 1, static_cast<long long>(window), what, static_cast<long long>(baseline),
                static_cast<long long>(kGoalMs), verdict(met));
        }
    }
    return benchStatus();
}
