// Guards the timeline's pure rules: day labels, emoji sizes, search ranges, sizes, call pills, waveform
// bars, number extraction, minutes Markdown, and where a message's addresses may lead.

#include "core/app_paths.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/widgets/timeline/audio_waveform.h"
#include "features/chat/presentation/widgets/timeline/media_links.h"
#include "features/chat/presentation/widgets/timeline/meeting_minutes.h"
#include "features/chat/presentation/widgets/timeline/number_sequences.h"
#include "features/chat/presentation/widgets/timeline/timeline_texts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vesk;

using Ranges = QList<std::pair<int, int>>;
// Registers the list, optional and enum types so they can serve as QTest data columns and be
// compared with QCOMPARE.
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QList<vesk::NumberMatch>)
Q_DECLARE_METATYPE(vesk::MediaLinks::OpenTarget)
Q_DECLARE_METATYPE(vesk::MediaLinks::ClipSource::Kind)

namespace {

// Base URL that openTarget and clipSource compare against; only upload paths on this same host and
// port count as the chat server's own files.
const QUrl chatServer(QStringLiteral("http://127.0.0.1:8080"));

// Parses ISO text with no offset into a local QDateTime; text that does not parse gives an invalid
// value.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

class TestTimelineRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected labels follow calendar days, not 24-hour distance: a minute past midnight on the
    // same day is "Hoje", any time on the previous day is "Ontem", and anything older gets the
    // day, the Portuguese month name and the year.
    void dayLabels_data()
    {
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        const QDateTime now = at(QStringLiteral("2025-03-07T10:00:00"));
        QTest::newRow("same day") << at(QStringLiteral("2025-03-07T00:01:00")) << now << "Hoje";
        QTest::newRow("yesterday late") << at(QStringLiteral("2025-03-06T23:59:00")) << now << "Ontem";
        QTest::newRow("yesterday early") << at(QStringLiteral("2025-03-06T00:00:00")) << now << "Ontem";
        QTest::newRow("two days") << at(QStringLiteral("2025-03-05T12:00:00")) << now << "5 de março de 2025";
        QTest::newRow("december") << at(QStringLiteral("2024-12-25T12:00:00")) << now
                                  << "25 de dezembro de 2024";
        // Here "now" itself sits thirty seconds past midnight, so a message from one minute before
        // midnight already belongs to yesterday.
        QTest::newRow("just after midnight") << at(QStringLiteral("2025-03-07T23:59:00"))
                                             << at(QStringLiteral("2025-03-08T00:00:30")) << "Ontem";
    }
    void dayLabels()
    {
        QFETCH(QDateTime, timestamp);
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        QCOMPARE(timeline::dayLabel(timestamp, now), label);
    }

    // Expected sizes shrink as emoji-only content grows: 40 for one emoji, 32 for three, 26 for a
    // zero-width-joiner family and 14 for eight; a heart with its variation selector still gets
    // 40, and the ellipsis and arrow count as emoji-only.
    void emojiOnlySizes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("emojiOnly");
        QTest::addColumn<int>("size");
        // Any letter, blanks only, or empty content is not emoji-only.
        QTest::newRow("one") << QStringLiteral("😀") << true << 40;
        QTest::newRow("heart with selector") << QStringLiteral("❤️") << true << 40;
        QTest::newRow("three") << QStringLiteral("😀😀😀") << true << 32;
        QTest::newRow("family of five code points") << QStringLiteral("👨\u200D👩\u200D👧") << true << 26;
        QTest::newRow("eight") << QStringLiteral("😀😀😀😀😀😀😀😀") << true << 14;
        QTest::newRow("letter beside emoji") << QStringLiteral("a😀") << false << 0;
        QTest::newRow("ellipsis and arrow") << QStringLiteral("…→") << true << 40;
        QTest::newRow("blanks") << QStringLiteral("   ") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
    }
    void emojiOnlySizes()
    {
        QFETCH(QString, content);
        QFETCH(bool, emojiOnly);
        QFETCH(int, size);
        QCOMPARE(timeline::isEmojiOnly(content), emojiOnly);
        // The size column is checked only for rows expected to be emoji-only.
        if (emojiOnly)
            QCOMPARE(timeline::emojiOnlyFontSize(content), size);
    }

    // Each range is a (start, length) pair in code units of the text as written; matching ignores
    // case, the query is trimmed, and a blank or absent query gives no ranges.
    void highlightRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Ranges>("ranges");
        // "bom" matches at 0, 9 and 19 with length 3 in every case variant.
        QTest::newRow("mixed case") << QStringLiteral("Bom dia, BOM jogo, bOm") << QStringLiteral("bom")
                                    << Ranges {{0, 3}, {9, 3}, {19, 3}};
        // The query trims to "mundo", found at 4 with length 5.
        QTest::newRow("query trimmed")
            << QStringLiteral("ola mundo") << QStringLiteral("  mundo ") << Ranges {{4, 5}};
        QTest::newRow("blank query") << QStringLiteral("texto") << QStringLiteral("   ") << Ranges {};
        QTest::newRow("absent") << QStringLiteral("texto") << QStringLiteral("xyz") << Ranges {};
        // "İ" lower-cases to two code units: positions must still be those of the text as written.
        QTest::newRow("dotted capital before the match")
            << QStringLiteral("İstanbul e istanbul") << QStringLiteral("bul") << Ranges {{5, 3}, {16, 3}};
    }
    void highlightRanges()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(Ranges, ranges);
        QCOMPARE(timeline::highlightRanges(text, query), ranges);
    }

    // Absent, zero and negative sizes all fall back to the generic "Arquivo"; 1023 stays in bytes,
    // 1024 becomes 1.0 KB, 1048575 still shows in KB as 1024.0 because it is below the MB step,
    // and 1048576 is 1.0 MB.
    void fileSizes_data()
    {
        QTest::addColumn<std::optional<qint64>>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << std::optional<qint64>() << "Arquivo";
        QTest::newRow("zero") << std::optional<qint64>(0) << "Arquivo";
        QTest::newRow("negative") << std::optional<qint64>(-5) << "Arquivo";
        QTest::newRow("1023") << std::optional<qint64>(1023) << "1023 B";
        QTest::newRow("1024") << std::optional<qint64>(1024) << "1.0 KB";
        QTest::newRow("1048575") << std::optional<qint64>(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << std::optional<qint64>(1048576) << "1.0 MB";
    }
    void fileSizes()
    {
        QFETCH(std::optional<qint64>, bytes);
        QFETCH(QString, text);
        QCOMPARE(timeline::formatFileSize(bytes), text);
    }

    // An answered call shows its length as m:ss, so 75 seconds is 1:15 and a missing length shows
    // 0:00; declined and missed have their own texts, and an unknown status such as busy falls
    // back to the missed text and ignores the seconds.
    void callPills_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("answered 75 s")
            << "call:answered" << std::optional<qint64>(75) << "Chamada de voz • 1:15";
        QTest::newRow("answered no length")
            << "call:answered" << std::optional<qint64>() << "Chamada de voz • 0:00";
        QTest::newRow("declined") << "call:declined" << std::optional<qint64>() << "Chamada recusada";
        QTest::newRow("missed") << "call:missed" << std::optional<qint64>() << "Chamada perdida";
        QTest::newRow("unknown") << "call:busy" << std::optional<qint64>(3) << "Chamada perdida";
    }
    void callPills()
    {
        QFETCH(QString, content);
        QFETCH(std::optional<qint64>, seconds);
        QFETCH(QString, text);
        QCOMPARE(timeline::callPillText(content, seconds), text);
    }

    // The bar heights are expected to be deterministic for a key: two calls with the same key must
    // give equal lists, and six bars are requested.
    void waveformBarsAreStoredVector()
    {
        // The same key gives these bars on every run and machine.
        const QList<qreal> bars
            = AudioWaveform::barHeights(QStringLiteral("http://x/uploads/ptt_a.m4a"), 6, 16);
        const QList<qreal> again
            = AudioWaveform::barHeights(QStringLiteral("http://x/uploads/ptt_a.m4a"), 6, 16);
        QCOMPARE(bars, again);
        // The stored vector is compared within 1e-3, and a failure prints the bar computed with
        // four decimals.
        const QList<qreal> stored {7.4625, 11.4235, 11.9681, 12.3446, 11.8168, 5.7565};
        QCOMPARE(bars.size(), stored.size());
        for (int i = 0; i < bars.size(); ++i)
            QVERIFY2(std::abs(bars.at(i) - stored.at(i)) < 1e-3,
                     qPrintable(QString::number(bars.at(i), 'f', 4)));
        // A different key must change the bars, and an empty key must behave the same as
        // defaultSeedKey().
        QVERIFY(AudioWaveform::barHeights(QStringLiteral("other"), 6, 16) != bars);
        QCOMPARE(AudioWaveform::barHeights(QString(), 6, 16),
                 AudioWaveform::barHeights(AudioWaveform::defaultSeedKey(), 6, 16));
        // Expected bar widths: 150/26 for 200 and 26, and 1.8 for 20 and 26.
        QVERIFY(std::abs(AudioWaveform::barWidth(200, 26) - 150.0 / 26) < 1e-9);
        QCOMPARE(AudioWaveform::barWidth(20, 26), 1.8);
        // fractionAt clamps, so a position before the start gives 0 and one past 200 gives 1.
        QCOMPARE(AudioWaveform::fractionAt(-10, 200), 0.0);
        QCOMPARE(AudioWaveform::fractionAt(250, 200), 1.0);
    }

    // Each match keeps the text as written plus its digits only; the expectations accept 8 to 14
    // digits and reject 7 digits, a 16-digit card, dates and date-times.
    void numberSequences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<NumberMatch>>("matches");
        QTest::newRow("phone") << "Ligue 11 98765-4321"
                               << QList<NumberMatch> {
                                      {QStringLiteral("11 98765-4321"), QStringLiteral("11987654321")}};
        // The opening parenthesis is not part of the match but the closing one is, while the
        // digits still read 11987654321.
        QTest::newRow("parenthesis first")
            << "Ligue (11) 98765-4321"
            << QList<NumberMatch> {{QStringLiteral("11) 98765-4321"), QStringLiteral("11987654321")}};
        QTest::newRow("date") << "em 12/05/2024 ok" << QList<NumberMatch> {};
        QTest::newRow("date and time") << "em 12/05/2024 10:30 ok" << QList<NumberMatch> {};
        QTest::newRow("eight digits")
            << "tel 1234-5678"
            << QList<NumberMatch> {{QStringLiteral("1234-5678"), QStringLiteral("12345678")}};
        QTest::newRow("card of 16") << "4111 1111 1111 1111" << QList<NumberMatch> {};
        QTest::newRow("seven digits") << "123-4567" << QList<NumberMatch> {};
        QTest::newRow("fourteen digits")
            << "12345678901234"
            << QList<NumberMatch> {{QStringLiteral("12345678901234"), QStringLiteral("12345678901234")}};
        // Both numbers have the same digits, so only the first spelling is reported.
        QTest::newRow("same twice") << "99999-8888 ou 9999 98888"
                                    << QList<NumberMatch> {
                                           {QStringLiteral("99999-8888"), QStringLiteral("999998888")}};
        // Eighteen digits joined by spaces are one run that is too long, so nothing is reported
        // instead of splitting it.
        QTest::newRow("one long run") << "123 456 789 012 345 678" << QList<NumberMatch> {};
        QTest::newRow("two numbers") << "A: 1111-2222, B: 3333-4444"
                                     << QList<NumberMatch> {
                                            {QStringLiteral("1111-2222"), QStringLiteral("11112222")},
                                            {QStringLiteral("3333-4444"), QStringLiteral("33334444")}};
    }
    void numberSequences()
    {
        QFETCH(QString, text);
        QFETCH(QList<NumberMatch>, matches);
        QCOMPARE(extractNumberSequences(text), matches);
    }

    // Expected Markdown: the default heading, the summary section, decisions as "*" bullets, and
    // action items as unchecked boxes; the bare number 7 among the action items is skipped, and an
    // item with no assignee is given "@Equipe".
    void minutesMarkdown()
    {
        const QJsonObject full = QJsonDocument::fromJson(R"({
            "summary": "Resumo.",
            "decisions": ["Lançar sexta"],
            "action_items": [{"task": "Publicar"}, 7, {"task": "Revisar", "assignee": "Bia"}],
            "duration_sec": 61})")
                                     .object();
        QCOMPARE(MeetingMinutes::markdown(full),
                 QStringLiteral("# 📋 Ata de Reunião\n\n## Resumo Executivo\nResumo.\n\n"
                                "## Decisões Tomadas\n* Lançar sexta\n\n"
                                "## Plano de Ação\n- [ ] **@Equipe**: Publicar\n- [ ] **@Bia**: Revisar\n"));
        // With only a title, the title replaces the heading and the summary section stays empty;
        // the other sections are left out.
        QCOMPARE(MeetingMinutes::markdown(QJsonObject {{QStringLiteral("title"), QStringLiteral("Sprint")}}),
                 QStringLiteral("# 📋 Sprint\n\n## Resumo Executivo\n\n\n"));
        // No minutes object gives an empty string.
        QCOMPARE(MeetingMinutes::markdown(std::nullopt), QString());

        MessageEntity message;
        message.type = MessageType::meetingMinutes;
        message.content = QStringLiteral("Conteúdo");
        message.meetingMinutes = full;
        // The card uses the default title, 61 seconds becomes 2 minutes, so partial minutes round
        // up, and the skipped non-object item leaves two action items.
        const MeetingMinutes card = MeetingMinutes::fromMessage(message);
        QCOMPARE(card.title, QStringLiteral("Ata de Reunião por IA"));
        QCOMPARE(card.minutes, 2);
        QCOMPARE(card.actionItems.size(), 2);
        QCOMPARE(card.actionItems.first().assignee, QStringLiteral("Equipe"));
        // Without a minutes object the card falls back to the message content as summary and
        // reports 0 minutes.
        message.meetingMinutes.reset();
        QCOMPARE(MeetingMinutes::fromMessage(message).summary, QStringLiteral("Conteúdo"));
        QCOMPARE(MeetingMinutes::fromMessage(message).minutes, 0);
    }

    // Only an /uploads/ path on the chat server's exact host and port is downloaded and opened;
    // another port, host or path goes to the browser, and file URLs, UNC paths, custom schemes and
    // relative paths lead nowhere.
    void openTargets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<MediaLinks::OpenTarget>("target");
        using T = MediaLinks::OpenTarget;
        QTest::newRow("chat-server upload") << "http://127.0.0.1:8080/uploads/a.pdf" << T::downloadAndOpen;
        QTest::newRow("other port") << "http://127.0.0.1:9090/uploads/a.pdf" << T::browser;
        QTest::newRow("other host") << "https://example.com/uploads/a.pdf" << T::browser;
        QTest::newRow("chat server not uploads") << "http://127.0.0.1:8080/api/x" << T::browser;
        QTest::newRow("file scheme") << "file:///etc/passwd" << T::nothing;
        QTest::newRow("unc") << "\\\\server\\share\\a.exe" << T::nothing;
        QTest::newRow("custom scheme") << "vesk://friend?tag=x" << T::nothing;
        QTest::newRow("relative") << "/uploads/a.pdf" << T::nothing;
    }
    void openTargets()
    {
        QFETCH(QString, url);
        QFETCH(MediaLinks::OpenTarget, target);
        QCOMPARE(MediaLinks::openTarget(url, chatServer), target);
    }

    // Launchable files are told apart by extension regardless of case, as the upper-case MSI and
    // the mixed-case AppImage show.
    void launchableFiles()
    {
        for (const char *name :
             {"setup.exe", "x.MSI", "run.bat", "a.sh", "app.desktop", "b.AppImage", "c.jar"})
            QVERIFY2(MediaLinks::isLaunchable(QString::fromLatin1(name)), name);
        for (const char *name : {"a.pdf", "foto.png", "notas.txt", "planilha.xlsx"})
            QVERIFY2(!MediaLinks::isLaunchable(QString::fromLatin1(name)), name);
    }

    // A clip is a local file only when it is the user's own and lies in the recordings folder; the
    // same path from a peer, or an own path elsewhere, is refused.
    void clipSources_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        QTest::addColumn<MediaLinks::ClipSource::Kind>("kind");
        QTest::addColumn<QString>("value");
        using K = MediaLinks::ClipSource::Kind;
        // A one-byte file is written so the own-recording path exists on disk when clipSources
        // runs.
        const QString recording = AppPaths::recordingsDir() + QStringLiteral("/tst_timeline_clip.m4a");
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        QTest::newRow("own recording") << recording << true << K::localFile << recording;
        QTest::newRow("peer's path") << recording << false << K::refused << QString();
        QTest::newRow("own path outside") << QDir::tempPath() + "/x.m4a" << true << K::refused << QString();
        // A server path with or without its leading slash is resolved against the chat server for
        // download.
        QTest::newRow("server path") << "/uploads/ptt_1.m4a" << false << K::download
                                     << "http://127.0.0.1:8080/uploads/ptt_1.m4a";
        QTest::newRow("server path no slash")
            << "uploads/ptt_1.m4a" << false << K::download << "http://127.0.0.1:8080/uploads/ptt_1.m4a";
        // An http(s) address on another host is downloaded as given, while file URLs, UNC paths
        // and other schemes are refused even for own messages.
        QTest::newRow("http other host")
            << "https://example.com/a.m4a" << false << K::download << "https://example.com/a.m4a";
        QTest::newRow("file scheme") << "file:///tmp/a.m4a" << true << K::refused << QString();
        QTest::newRow("unc") << "\\\\server\\a.m4a" << false << K::refused << QString();
        QTest::newRow("custom scheme") << "smb://server/a.m4a" << false << K::refused << QString();
    }
    void clipSources()
    {
        QFETCH(QString, url);
        QFETCH(bool, own);
        QFETCH(MediaLinks::ClipSource::Kind, kind);
        QFETCH(QString, value);
        const MediaLinks::ClipSource source = MediaLinks::clipSource(url, own, chatServer);
        QCOMPARE(source.kind, kind);
        QCOMPARE(source.value, value);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTimelineRules)
#include "tst_timeline_rules.moc"
