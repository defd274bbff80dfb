// Guards the diagnostic log: a previous run overwritten, a secret written out, an unopenable log that breaks.
#include "core/debug_line_hook.h"
#include "core/diagnostic_log_sink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;

namespace {

// Reads the whole file as UTF-8 and splits it on '\n'. A file that cannot be opened gives an empty
// list, so an absent log and an empty one look the same to callers.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final newline leaves one empty piece after the split: "a\nb\n" gives ["a", "b", ""].
    // Only that last piece is dropped, so an empty line inside the file is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The text of an entry, without its time stamp.
QStringList textsOf(const QString &path)
{
    QStringList texts;
    // section(' ', 1) keeps everything after the first space, spaces included: "<stamp> main 1"
    // gives "main 1". A line with no space gives an empty string.
    for (const QString &line : linesOf(path))
        texts << line.section(QLatin1Char(' '), 1);
    return texts;
}

// QVERIFY in a void helper returns from the helper, not from the calling test, so a failed open is
// recorded but the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An unreadable or absent file gives the same "<missing>" marker the data rows use. Absence can
// then be compared in the same column as content, and an existing empty file stays distinct as an
// empty QByteArray.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One message as it reached recordingHandler, kept so the test can check what the hook passed on.
struct ForwardedLine
{
    QtMsgType type;
    QString text;
};
// A global, because a Qt message handler is a plain function pointer with no user data.
// hookLogsAndForwards clears it before the messages it counts.
QList<ForwardedLine> forwarded;

// Installed before the hook so that it is the handler the hook keeps and forwards to.
void recordingHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    forwarded.append({type, text});
}

} // namespace

class TestDiagnosticLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStartMovesThePreviousRunAside_data();
    void freshStartMovesThePreviousRunAside();
    void secondaryWindowsAppendAndEntriesInterleave();
    void onlyTheFirstOpeningCounts();
    void entryFormatAndPrivacy();
    void unopenableLogDropsLinesQuietly();
    void redaction_data();
    void redaction();
    void hookLogsAndForwards();
};

// "<missing>" in the first two columns means that file is absent before the sink opens. The last
// column is what the previous-run path must hold afterwards. The "only previous" row shows an
// older file survives when there is no current log to move over it. The "both" row shows the
// current log replaces it.
void TestDiagnosticLog::freshStartMovesThePreviousRunAside_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("expectedPrevious");
    const QByteArray none("<missing>");
    QTest::newRow("neither") << none << none << none;
    QTest::newRow("only previous") << none << QByteArray("older\n") << QByteArray("older\n");
    QTest::newRow("only current") << QByteArray("last run\n") << none << QByteArray("last run\n");
    QTest::newRow("both") << QByteArray("last run\n") << QByteArray("older\n") << QByteArray("last run\n");
}

void TestDiagnosticLog::freshStartMovesThePreviousRunAside()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, expectedPrevious);
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    // The sink is built before the files are written, so the test writes to exactly the paths the
    // sink reports.
    DiagnosticLogSink sink(logs);
    if (current != "<missing>")
        writeFile(sink.currentLogPath(), current);
    if (previous != "<missing>")
        writeFile(sink.previousLogPath(), previous);

    QVERIFY(sink.ensureOpen(true));
    // An empty QByteArray rather than "<missing>" means the current log exists and is empty after
    // a fresh start.
    QCOMPARE(readFile(sink.currentLogPath()), QByteArray());
    QCOMPARE(readFile(sink.previousLogPath()), expectedPrevious);
}

void TestDiagnosticLog::secondaryWindowsAppendAndEntriesInterleave()
{
    QTemporaryDir dir;
    // The nested folder is not created beforehand, so the first ensureOpen must create the whole
    // path.
    const QString logs = dir.filePath(QStringLiteral("app/logs"));
    DiagnosticLogSink main(logs);
    DiagnosticLogSink secondary(logs);
    // The main window opens with a fresh start and the secondary one without. The expected order
    // below only holds if each writeLine reaches the shared file in call order, whichever sink
    // makes it.
    QVERIFY(main.ensureOpen(true));
    main.writeLine(QStringLiteral("main 1"));
    QVERIFY(secondary.ensureOpen(false));
    secondary.writeLine(QStringLiteral("call window 1"));
    main.writeLine(QStringLiteral("main 2"));
    secondary.writeLine(QStringLiteral("call window 2"));
    QCOMPARE(textsOf(main.currentLogPath()),
             (QStringList {QStringLiteral("main 1"), QStringLiteral("call window 1"),
                           QStringLiteral("main 2"), QStringLiteral("call window 2")}));
    // Neither the secondary open nor the main fresh start, which had no current log to move, may
    // create the previous-run file.
    QVERIFY(!QFile::exists(main.previousLogPath()));
}

void TestDiagnosticLog::onlyTheFirstOpeningCounts()
{
    QTemporaryDir dir;
    DiagnosticLogSink sink(dir.path());
    // This line has no stamp, so it is compared whole below, while the appended entry is matched
    // by its ending.
    writeFile(sink.currentLogPath(), "kept\n");
    QVERIFY(sink.ensureOpen(false));
    sink.writeLine(QStringLiteral("appended"));
    // A later fresh-start request neither empties the file nor moves it.
    QVERIFY(sink.ensureOpen(true));
    QVERIFY(!QFile::exists(sink.previousLogPath()));
    const QStringList lines = linesOf(sink.currentLogPath());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("kept"));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" appended")));
}

void TestDiagnosticLog::entryFormatAndPrivacy()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    // The folder is given other permissions before the sink opens. The check at the end therefore
    // shows the sink itself sets the folder to owner-only.
    QFile::setPermissions(logs, QFileDevice::Permissions(0x7755));
    DiagnosticLogSink sink(logs);
    QVERIFY(sink.ensureOpen(true));
    // The non-ASCII letter checks that the text is written and read back as UTF-8.
    sink.writeLine(QStringLiteral(">>> [CallBridge] olá"));
    sink.writeLine(QStringLiteral("two\nlines"));

    const QStringList lines = linesOf(sink.currentLogPath());
    // Three lines: the stamped first entry, plus the second entry split in two by its own newline.
    QCOMPARE(lines.size(), 3);
    static const QRegularExpression stamp(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? >>> \[CallBridge\] olá$)"));
    QVERIFY2(stamp.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    // A text with a line break is written as it is.
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" two")));
    QCOMPARE(lines.at(2), QStringLiteral("lines"));
    // The stamp is local time.
    const QDateTime written
        = QDateTime::fromString(lines.at(0).left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 60);

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The mask keeps the owner, group and other bits only. Qt's User flags describe the current
    // user's effective access and would differ from machine to machine.
    const auto mask = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(sink.currentLogPath()) & mask, ownerOnly);
    QCOMPARE(QFile::permissions(logs) & mask, ownerOnly | QFileDevice::ExeOwner);
}

void TestDiagnosticLog::unopenableLogDropsLinesQuietly()
{
    QTemporaryDir dir;
    // A plain file where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("logs"));
    // The path the sink wants as its folder is a plain file, so neither the folder nor the log
    // inside it can be created.
    writeFile(blocked, "not a folder");
    DiagnosticLogSink sink(blocked);
    QVERIFY(!sink.ensureOpen(true));
    QVERIFY(!sink.isOpen());
    // Writing on a sink that failed to open must simply do nothing.
    sink.writeLine(QStringLiteral("dropped"));
    // A second attempt fails again, and the blocking file is left untouched.
    QVERIFY(!sink.ensureOpen(true));
    QCOMPARE(readFile(blocked), QByteArray("not a folder"));
}

void TestDiagnosticLog::redaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each row pairs a logged text with its redacted form. The last row checks that the word
    // "token" alone, outside a key, header, query or credential, is left as it is.
    QTest::newRow("json token")
        << QStringLiteral(R"(>>> [AuthRepository] answer {"token":"eyJhbGciOi.x-y","id":"7"})")
        << QStringLiteral(R"(>>> [AuthRepository] answer {"token":"<redacted>","id":"7"})");
    // The value holds an escaped quote. The replacement must run to the closing unescaped quote,
    // not stop at the escaped one.
    QTest::newRow("stored token key") << QStringLiteral(R"({"zorp_auth_token" : "abc\"def"})")
                                      << QStringLiteral(R"({"zorp_auth_token" : "<redacted>"})");
    QTest::newRow("header line") << QStringLiteral("X-Auth-Token: s3cr3t-value")
                                 << QStringLiteral("X-Auth-Token: <redacted>");
    QTest::newRow("header map") << QStringLiteral(R"(headers {"X-Auth-Token":"s3cr3t","Accept":"*/*"})")
                                << QStringLiteral(R"(headers {"X-Auth-Token":"<redacted>","Accept":"*/*"})");
    // Only the token's value is replaced. The match stops at '&', so the parameters after it
    // survive.
    QTest::newRow("query") << QStringLiteral("connecting wss://chat.example/ws?user=a%40b&token=abc.def&v=2")
                           << QStringLiteral(
                                  "connecting wss://chat.example/ws?user=a%40b&token=<redacted>&v=2");
    QTest::newRow("query first") << QStringLiteral("GET /media/1.png?auth_token=zz9 HTTP/1.1")
                                 << QStringLiteral("GET /media/1.png?auth_token=<redacted> HTTP/1.1");
    QTest::newRow("bearer") << QStringLiteral("Authorization: Bearer abc.def-ghi")
                            << QStringLiteral("Authorization: Bearer <redacted>");
    QTest::newRow("ice pwd line") << QStringLiteral("a=ice-pwd:asd88fgpdd777uzjYhagZg")
                                  << QStringLiteral("a=ice-pwd:<redacted>");
    // Inside JSON the line breaks are the two characters backslash and r or n, so each ICE value
    // ends at the backslash.
    QTest::newRow("ice in escaped sdp")
        << QStringLiteral(R"({"sdp":"v=0\r\na=ice-ufrag:8hhY\r\na=ice-pwd:asd88fgpdd777\r\nm=audio"})")
        << QStringLiteral(R"({"sdp":"v=0\r\na=ice-ufrag:<redacted>\r\na=ice-pwd:<redacted>\r\nm=audio"})");
    // Real line breaks: both credentials are redacted while the fingerprint line is kept.
    QTest::newRow("multi-line sdp")
        << QStringLiteral("a=ice-ufrag:F7gI\na=ice-pwd:x9\na=fingerprint:sha-256 AB")
        << QStringLiteral("a=ice-ufrag:<redacted>\na=ice-pwd:<redacted>\na=fingerprint:sha-256 AB");
    QTest::newRow("ordinary line") << QStringLiteral(">>> [CallCubit] token count 3, tokens left")
                                   << QStringLiteral(">>> [CallCubit] token count 3, tokens left");
}

void TestDiagnosticLog::redaction()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Checks the static function first, then that writeLine applies the same redaction before
    // writing.
    QCOMPARE(DiagnosticLogSink::redact(text), expected);

    // And what reaches the disk is the redacted form.
    QTemporaryDir dir;
    DiagnosticLogSink sink(dir.path());
    QVERIFY(sink.ensureOpen(true));
    sink.writeLine(text);
    // The whole file holds one entry. Cutting at the first space drops the stamp, and the trailing
    // '\n' shows the entry ends the file.
    QCOMPARE(QString::fromUtf8(readFile(sink.currentLogPath())).section(QLatin1Char(' '), 1),
             expected + QLatin1Char('\n'));
}

void TestDiagnosticLog::hookLogsAndForwards()
{
    QTemporaryDir dir;
    DiagnosticLogSink sink(dir.path());
    QVERIFY(sink.ensureOpen(true));
    // The test handler is installed first so the hook keeps recordingHandler as the one to forward
    // to. The handler it replaces is saved to be restored below.
    const QtMessageHandler testHandler = qInstallMessageHandler(recordingHandler);
    QVERIFY(DebugLineHook::install(sink));
    // Installed once per process: a second window's install changes nothing.
    DiagnosticLogSink other(dir.filePath(QStringLiteral("other")));
    // A second install returns false and leaves the first sink in place, so the other sink's log
    // is never created.
    QVERIFY(!DebugLineHook::install(other));

    forwarded.clear();
    // Logged under "[DEBUG] " in the expected texts below, although it is an info message, and
    // forwarded with its type unchanged.
    qInfo().noquote() << ">>> [ChatCubit] connected";
    // An absent text goes on to the kept handler but is not logged; an empty one is both.
    DebugLineHook::handle(QtDebugMsg, QMessageLogContext(), QString());
    DebugLineHook::handle(QtDebugMsg, QMessageLogContext(), QLatin1String(""));
    // Restores the handler from before the hook, so later messages no longer pass through the hook
    // into forwarded.
    qInstallMessageHandler(testHandler);

    // Three messages forwarded but two log entries: the null text is the only one the log skips.
    QCOMPARE(forwarded.size(), 3);
    QCOMPARE(forwarded.at(0).type, QtInfoMsg);
    QCOMPARE(forwarded.at(0).text, QStringLiteral(">>> [ChatCubit] connected"));
    QVERIFY(forwarded.at(1).text.isNull());
    QVERIFY(forwarded.at(2).text.isEmpty() && !forwarded.at(2).text.isNull());
    QCOMPARE(textsOf(sink.currentLogPath()),
             (QStringList {QStringLiteral("[DEBUG] >>> [ChatCubit] connected"), QStringLiteral("[DEBUG] ")}));
    QVERIFY(!QFile::exists(other.currentLogPath()));
}

QTEST_GUILESS_MAIN(TestDiagnosticLog)
#include "tst_diagnostic_log.moc"
