// Guards the core pieces: equal states emitted, a scope built out of order, preferences lost or rewritten.
#include "core/app_paths.h"
#include "core/cubit.h"
#include "core/ordered_json.h"
#include "core/preferences_store.h"
#include "core/provider_scope.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;

namespace {

// Mode expected on the preferences file: read and write for the owner only, with no group or other
// bits (0600 once passed through modeOf).
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Keeps just the nine owner, group and other bits, so a file Qt reports with extra bits still
// compares equal to kOwnerOnly or to the 0700 folder mask.
QFileDevice::Permissions modeOf(const QString &path)
{
    // Qt reports the "user" bits as well; the owner and group/other bits are what matter here.
    return QFile::permissions(path)
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
           | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Minimal holder state whose defaulted equality lets Cubit tell an unchanged state from a new one,
// which cubitSkipsEqualStates depends on.
struct Counter
{
    int value = 0;
    bool operator==(const Counter &) const = default;
};

// A holder that exposes emit and what it owns, as a feature holder would use them.
class CounterCubit : public Cubit<Counter>
{
public:
    // Starts at value 0, so a later set(0) hands over a state equal to the current one.
    CounterCubit()
        : Cubit(Counter {})
    { }
    void set(int value) { emit(Counter {value}); }
    // Connects the given old-style signal string to this holder's deleteLater and hands the
    // connection to own, so close can cut it; if it ever fired, the holder would schedule its own
    // deletion, which the test detects.
    void follow(QObject *source, const char *signal)
    {
        own(connect(source, signal, this, SLOT(deleteLater())));
    }
    QTimer *tick(int ms)
    {
        // The timer is created and owned through the base class but not started here; the caller
        // starts it, and close is expected to stop it.
        QTimer *timer = ownTimer(ms, false);
        // Each timeout adds one to the current value, so a running timer makes the state climb 1,
        // 2, 3 and so on.
        connect(timer, &QTimer::timeout, this, [this] { set(state().value + 1); });
        return timer;
    }
};

// Stand-ins with the dependency shape of the real holders: a chat holder needs the call holder.
std::vector<QString> *events = nullptr;

// Plain dependency with no holder behaviour: it only writes to the shared log, so events must
// point at a live vector before one is built and until it is destroyed.
struct ServiceStub
{
    ServiceStub() { events->push_back(QStringLiteral("create service")); }
    ~ServiceStub() { events->push_back(QStringLiteral("destroy service")); }
};

// Holder with no dependencies; logging in constructor, close and destructor makes the scope's
// creation and teardown order visible.
class CallStub : public Cubit<int>
{
public:
    CallStub()
        : Cubit(0)
    {
        events->push_back(QStringLiteral("create call"));
    }
    ~CallStub() override { events->push_back(QStringLiteral("destroy call")); }
    // Logs before chaining to the base close, so the log shows "close call" ahead of "destroy
    // call".
    void close() override
    {
        events->push_back(QStringLiteral("close call"));
        Cubit::close();
    }
};

// Holder that keeps references to the service and call holders, so both must outlive it; teardown
// order in the scope has to honour that.
class ChatStub : public Cubit<int>
{
public:
    ChatStub(ServiceStub &service, CallStub &call)
        : Cubit(0)
        , service(service)
        , call(call)
    {
        events->push_back(QStringLiteral("create chat"));
    }
    ~ChatStub() override { events->push_back(QStringLiteral("destroy chat")); }
    void close() override
    {
        events->push_back(QStringLiteral("close chat"));
        Cubit::close();
    }
    // Not owned; tests compare this address with the scope's own instance to show both are one
    // object.
    ServiceStub &service;
    CallStub &call;
};

// A scope with typed accessors, as the application root's scope has them.
class StubScope : public ProviderScope
{
public:
    // provide runs the factory only on the first read; later reads return the stored instance, as
    // the scope tests check.
    ServiceStub &service()
    {
        return provide<ServiceStub>([] { return std::make_unique<ServiceStub>(); });
    }
    CallStub &call()
    {
        return provide<CallStub>([] { return std::make_unique<CallStub>(); });
    }
    ChatStub &chat()
    {
        // The factory reads service and then call before constructing the chat holder, so creating
        // chat first creates its dependencies, giving the log order service, call, chat.
        return provide<ChatStub>([this] {
            ServiceStub &service = this->service();
            CallStub &call = this->call();
            return std::make_unique<ChatStub>(service, call);
        });
    }
};

} // namespace

// Qt Test calls initTestCase first and then each slot in declaration order; each slot ending in
// _data supplies rows for the slot of the same name.
class TestCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void cubitSkipsEqualStates();
    void cubitCloseCancelsConnectionsAndTimers();

    void scopeCreatesNothingBeforeFirstRead();
    void scopeCreatesDependenciesFirstAndOnce();
    void scopeTearsDownNewestFirst();

    void preferencesRoundTripThroughFile();
    void preferencesDamagedFileStartsEmptyAndIsKept_data();
    void preferencesDamagedFileStartsEmptyAndIsKept();
    void preferencesUnchangedValueWritesNothing();
    void preferencesInMemory();

    void orderedJsonKeepsOrderAndEscapes();
    void orderedJsonNestedRecords();

    void safeFileName_data();
    void safeFileName();
    void clipExtension_data();
    void clipExtension();
    void privateFoldersAre0700();
    void privateDirRefusesALink();
    void recordingsDirContainment_data();
    void recordingsDirContainment();

private:
    // Temporary home for the whole run; initTestCase points the data and temp environment
    // variables into it so every AppPaths folder is created inside it and removed with it.
    QTemporaryDir _home;
};

// Must run before any AppPaths call, because those paths are built from these environment
// variables and the application and organisation names.
void TestCore::initTestCase()
{
    QVERIFY(_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home.filePath(QStringLiteral("data"))));
    qputenv("TMPDIR", QFile::encodeName(_home.filePath(QStringLiteral("tmp"))));
    // The tmp folder is made here because TMPDIR now names it and nothing else creates it.
    QDir().mkpath(_home.filePath(QStringLiteral("tmp")));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvanek"));
    QCoreApplication::setApplicationName(QStringLiteral("Vesk"));
}

// Trace: set(0) equals the initial state and emits nothing; set(1) emits once; a second set(1) is
// equal and ignored; after close, set(2) neither emits nor changes the value.
void TestCore::cubitSkipsEqualStates()
{
    CounterCubit cubit;
    QSignalSpy changed(&cubit, &CubitBase::changed);
    cubit.set(0);
    QCOMPARE(changed.count(), 0);
    cubit.set(1);
    cubit.set(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cubit.state().value, 1);
    cubit.close();
    cubit.set(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cubit.state().value, 1);
}

void TestCore::cubitCloseCancelsConnectionsAndTimers()
{
    auto cubit = std::make_unique<CounterCubit>();
    QObject source;
    cubit->follow(&source, SIGNAL(objectNameChanged(QString)));
    QTimer *timer = cubit->tick(1);
    timer->start();
    // Waits until the 1 ms timer has fired at least once, proving the timer and its connection
    // work before close.
    QTRY_VERIFY(cubit->state().value > 0);

    cubit->close();
    QVERIFY(!timer->isActive());
    const int frozen = cubit->state().value;
    // The holder still has its timer object; starting it again must not bring the holder back to life.
    timer->start();
    // About twenty intervals of 1 ms, ample time for the restarted timer to raise the value if its
    // timeout still reached the holder.
    QTest::qWait(20);
    QCOMPARE(cubit->state().value, frozen);
    // The followed signal no longer reaches the holder (it would have deleted itself).
    QPointer<CounterCubit> alive(cubit.get());
    source.setObjectName(QStringLiteral("x"));
    // Processes any pending deleteLater at once; had the followed signal still been connected, the
    // holder would be deleted here and alive would become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    // A subscription handed over after close is cut at once.
    cubit->follow(&source, SIGNAL(objectNameChanged(QString)));
    source.setObjectName(QStringLiteral("y"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
}

// has reports whether a holder exists without creating it, so the checks themselves build nothing.
void TestCore::scopeCreatesNothingBeforeFirstRead()
{
    std::vector<QString> log;
    events = &log;
    StubScope scope;
    QVERIFY(log.empty());
    QVERIFY(!scope.has<CallStub>());
    QVERIFY(!scope.has<ChatStub>());
    scope.call();
    QVERIFY(scope.has<CallStub>());
    QVERIFY(!scope.has<ChatStub>());
    QCOMPARE(log, std::vector<QString> {QStringLiteral("create call")});
    // Teardown runs while events still points at the local log, since closing and destroying
    // CallStub writes to it; events is cleared because the log goes out of scope.
    scope.teardown();
    events = nullptr;
}

void TestCore::scopeCreatesDependenciesFirstAndOnce()
{
    std::vector<QString> log;
    events = &log;
    {
        StubScope scope;
        ChatStub &chat = scope.chat();
        QCOMPARE(log,
                 (std::vector<QString> {QStringLiteral("create service"), QStringLiteral("create call"),
                                        QStringLiteral("create chat")}));
        // Every later read, direct or through another holder, is the same instance.
        QCOMPARE(&scope.chat(), &chat);
        // Equal addresses show the chat holder received the very instances the scope hands out,
        // not copies.
        QCOMPARE(&scope.call(), &chat.call);
        QCOMPARE(&scope.service(), &chat.service);
        QCOMPARE(log.size(), std::size_t(3));
        log.clear();
    }
    events = nullptr;
}

// Trace: call is created first, then chat creates service (call already exists), so creation order
// is call, service, chat; tearing down newest first gives chat, service, call, and only holders
// get a close line.
void TestCore::scopeTearsDownNewestFirst()
{
    std::vector<QString> log;
    events = &log;
    {
        StubScope scope;
        scope.call();
        scope.chat();
        // Drops the creation lines so the comparison below sees only teardown.
        log.clear();
    }
    QCOMPARE(log,
             (std::vector<QString> {QStringLiteral("close chat"), QStringLiteral("destroy chat"),
                                    QStringLiteral("destroy service"), QStringLiteral("close call"),
                                    QStringLiteral("destroy call")}));
    events = nullptr;
}

void TestCore::preferencesRoundTripThroughFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs/preferences.json"));
    {
        // The path sits in a prefs folder that does not exist yet; the mode check below finds the
        // file there afterwards.
        auto store = PreferencesStore::open(path);
        QSignalSpy changed(store.get(), &PreferencesStore::valueChanged);
        QVERIFY(store->setValue(QStringLiteral("zorp_last.workspace"), QStringLiteral("ws-1")));
        QVERIFY(store->setValue(QStringLiteral("preferred_microphone_id"), QStringLiteral("mic \"2\"")));
        QVERIFY(store->setValue(QStringLiteral("corvanek_flag"), true));
        QVERIFY(store->setValue(QStringLiteral("count"), 42));
        QVERIFY(store->setValue(QStringLiteral("gone"), 1));
        QVERIFY(store->remove(QStringLiteral("gone")));
        // Six changes: five setValue calls with new values and one remove of an existing key, each
        // emitting valueChanged once.
        QCOMPARE(changed.count(), 6);
    }
    // Checked after the store is destroyed: the written file carries owner-only permissions.
    QCOMPARE(modeOf(path), kOwnerOnly);
    auto reopened = PreferencesStore::open(path);
    QCOMPARE(reopened->stringValue(QStringLiteral("zorp_last.workspace")), QStringLiteral("ws-1"));
    QCOMPARE(reopened->stringValue(QStringLiteral("preferred_microphone_id")), QStringLiteral("mic \"2\""));
    QCOMPARE(reopened->boolValue(QStringLiteral("corvanek_flag")), true);
    QCOMPARE(reopened->intValue(QStringLiteral("count")), 42);
    QVERIFY(!reopened->contains(QStringLiteral("gone")));
    // A value of another type reads as the fallback.
    QCOMPARE(reopened->intValue(QStringLiteral("zorp_last.workspace"), -1), -1);
    QCOMPARE(reopened->stringValue(QStringLiteral("count"), QStringLiteral("none")), QStringLiteral("none"));
}

// Four kinds of damage: valid JSON that is an array rather than an object, text that is not JSON,
// an object cut off mid-value, and an empty file.
void TestCore::preferencesDamagedFileStartsEmptyAndIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("list") << QByteArray(R"(["a","b"])");
    QTest::newRow("not json") << QByteArray("zorp_auth=1");
    QTest::newRow("truncated") << QByteArray(R"({"a":)");
    QTest::newRow("empty") << QByteArray();
}

// Each damaged file opens as an empty store; the first write then leaves the original bytes,
// unchanged, in a file beside it with a .damaged suffix, and the new file reads back.
void TestCore::preferencesDamagedFileStartsEmptyAndIsKept()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    auto store = PreferencesStore::open(path);
    QVERIFY(store->keys().isEmpty());
    QVERIFY(store->setValue(QStringLiteral("k"), QStringLiteral("v")));
    // The damaged content is kept aside, not lost to the next write.
    QFile damaged(path + QStringLiteral(".damaged"));
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // Compared byte for byte, so for the empty row the .damaged file must exist with zero bytes.
    QCOMPARE(damaged.readAll(), content);
    QCOMPARE(PreferencesStore::open(path)->stringValue(QStringLiteral("k")), QStringLiteral("v"));
}

// Deleting the file behind the store's back makes any write visible: an unchanged value and
// removal of a missing key both return true, emit nothing and leave no file.
void TestCore::preferencesUnchangedValueWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    auto store = PreferencesStore::open(path);
    QVERIFY(store->setValue(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(QFile::remove(path));
    QSignalSpy changed(store.get(), &PreferencesStore::valueChanged);
    QVERIFY(store->setValue(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(store->remove(QStringLiteral("missing")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFile::exists(path));
}

void TestCore::preferencesInMemory()
{
    // An in-memory store has an empty file path yet still accepts writes, reads and removals.
    auto store = PreferencesStore::inMemory();
    QVERIFY(store->filePath().isEmpty());
    QVERIFY(store->setValue(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(store->stringValue(QStringLiteral("k")), QStringLiteral("v"));
    QVERIFY(store->remove(QStringLiteral("k")));
    QVERIFY(!store->contains(QStringLiteral("k")));
}

void TestCore::orderedJsonKeepsOrderAndEscapes()
{
    OrderedJsonObject object;
    // Keys are added out of alphabetical order so the output must follow insertion order, and the
    // values exercise quotes, backslashes, newlines, a null, non-ASCII text, a control character,
    // an array and a large integer.
    object.add(QStringLiteral("zeta"), 1)
        .add(QStringLiteral("alpha"), QStringLiteral("quote \" back \\ line\nend"))
        .add(QStringLiteral("key \"odd\""), QJsonValue())
        .add(QStringLiteral("emoji"), QStringLiteral("🐕 ç"))
        .add(QStringLiteral("control"), QString(QChar(0x01)))
        .add(QStringLiteral("list"), QJsonArray {1, QStringLiteral("two")})
        .add(QStringLiteral("big"), qint64(9007199254740991LL));
    const QByteArray text = object.toJson();

    QVERIFY2(text.startsWith(R"({"zeta":1,"alpha":)"), text.constData());
    // The key containing quotes appears with them escaped, and after alpha.
    QVERIFY(text.indexOf("\"alpha\"") < text.indexOf("\"key \\\"odd\\\"\""));
    QVERIFY(!text.contains('\n'));
    QJsonParseError error {};
    const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.value(QStringLiteral("alpha")).toString(), QStringLiteral("quote \" back \\ line\nend"));
    QVERIFY(parsed.value(QStringLiteral("key \"odd\"")).isNull());
    QCOMPARE(parsed.value(QStringLiteral("emoji")).toString(), QStringLiteral("🐕 ç"));
    QCOMPARE(parsed.value(QStringLiteral("control")).toString(), QString(QChar(0x01)));
    QCOMPARE(parsed.value(QStringLiteral("list")).toArray().size(), 2);
    QCOMPARE(parsed.value(QStringLiteral("big")).toInteger(), qint64(9007199254740991LL));
}

// Nested objects and arrays of objects keep their own insertion order inside the outer one, and an
// empty vector becomes [].
void TestCore::orderedJsonNestedRecords()
{
    OrderedJsonObject inner;
    inner.add(QStringLiteral("b"), 2).add(QStringLiteral("a"), 1);
    OrderedJsonObject second;
    second.add(QStringLiteral("y"), true);
    OrderedJsonObject outer;
    outer.add(QStringLiteral("inner"), inner)
        .add(QStringLiteral("records"), std::vector<OrderedJsonObject> {inner, second})
        .add(QStringLiteral("none"), std::vector<OrderedJsonObject> {});
    QCOMPARE(outer.toJson(),
             QByteArray(R"({"inner":{"b":2,"a":1},"records":[{"b":2,"a":1},{"y":true}],"none":[]})"));
    // A repeated key keeps its place and takes the last value, never appearing twice.
    OrderedJsonObject repeated;
    repeated.add(QStringLiteral("type"), QStringLiteral("a"))
        .add(QStringLiteral("id"), 1)
        .add(QStringLiteral("type"), QStringLiteral("b"));
    QCOMPARE(repeated.toJson(), QByteArray(R"({"type":"b","id":1})"));
    QVERIFY(OrderedJsonObject().isEmpty());
    QCOMPARE(OrderedJsonObject().toJson(), QByteArray("{}"));
}

void TestCore::clipExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    // Trace: the last path segment's extension is used when safe; without one the fallback is m4a;
    // a dot in a folder name is ignored; an odd character such as ? becomes an underscore, so
    // clip.m4a?x gives m4a_x.
    QTest::newRow("own name") << QStringLiteral("/tmp/rec/voz.ogg") << QStringLiteral("ogg");
    QTest::newRow("no extension") << QStringLiteral("/tmp/rec/gravacao") << QStringLiteral("m4a");
    // A dot in a folder above says nothing of the file.
    QTest::newRow("dotted folder") << QStringLiteral("/tmp/run.x7/rec/gravacao") << QStringLiteral("m4a");
    QTest::newRow("unsafe extension") << QStringLiteral("/tmp/a.m 4/a") << QStringLiteral("m4a");
    QTest::newRow("odd characters") << QStringLiteral("/tmp/clip.m4a?x") << QStringLiteral("m4a_x");
}

void TestCore::clipExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(AppPaths::clipExtension(path), extension);
}

// Only the final path segment survives, whether separated by / or \; characters outside plain
// ASCII and blanks become underscores, a leading dot is dropped and names are cut to 100
// characters.
void TestCore::safeFileName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("voice_1.m4a") << QStringLiteral("voice_1.m4a");
    QTest::newRow("unix traversal") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("windows path") << QStringLiteral("C:\\Users\\x\\evil.exe") << QStringLiteral("evil.exe");
    QTest::newRow("blanks and accents")
        << QStringLiteral("relatório final.pdf") << QStringLiteral("relat_rio_final.pdf");
    QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    QTest::newRow("long") << QString(300, QLatin1Char('a')) << QString(100, QLatin1Char('a'));
    // Nothing usable left: a hash stands in (32 hex digits).
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("dots only") << QStringLiteral("..") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("folder/") << QString();
    QTest::newRow("all foreign") << QStringLiteral("файл") << QString();
}

void TestCore::safeFileName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString name = AppPaths::safeFileName(input);
    if (expected.isEmpty()) {
        static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{32}$"));
        QVERIFY2(hash.match(name).hasMatch(), qPrintable(name));
    } else {
        QCOMPARE(name, expected);
    }
    // Whatever the row, the result never contains a slash and never starts with a dot.
    QVERIFY(!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')));
}

// Each accessor is expected to leave its folder existing with mode 0700; appDataDir lands under
// the temporary home because initTestCase redirected XDG_DATA_HOME.
void TestCore::privateFoldersAre0700()
{
    constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &dir :
         {AppPaths::appDataDir(), AppPaths::logsDir(), AppPaths::tempDir(), AppPaths::recordingsDir()}) {
        QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
        QCOMPARE(modeOf(dir), kPrivate);
    }
    QVERIFY(AppPaths::appDataDir().startsWith(_home.path()));
    // A folder that exists with wider permissions is narrowed.
    const QString wide = _home.filePath(QStringLiteral("wide"));
    QVERIFY(QDir().mkpath(wide));
    // Adds read and search for others, giving 0705, which ensurePrivateDir must narrow back to
    // 0700.
    QFile::setPermissions(wide, kPrivate | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QVERIFY(AppPaths::ensurePrivateDir(wide));
    QCOMPARE(modeOf(wide), kPrivate);
}

// The planted path is a symbolic link to a real folder, yet ensurePrivateDir must return false for
// it.
void TestCore::privateDirRefusesALink()
{
    const QString target = _home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(target));
    const QString planted = _home.filePath(QStringLiteral("planted"));
    QVERIFY(QFile::link(target, planted));
    QVERIFY(!AppPaths::ensurePrivateDir(planted));
}

// Each row gives a path relative to the recordings folder and whether it counts as inside: missing
// files still count when they resolve inside, while the folder itself, anything resolving outside,
// links pointing out or nowhere, and a sibling whose name merely starts with the same text do not.
void TestCore::recordingsDirContainment_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("inside");
    QTest::newRow("existing file") << QStringLiteral("clip.wav") << true;
    QTest::newRow("not written yet") << QStringLiteral("next.wav") << true;
    QTest::newRow("the folder itself") << QString() << false;
    QTest::newRow("dot dot out") << QStringLiteral("../outside.wav") << false;
    QTest::newRow("dot dot back in") << QStringLiteral("../recordings/clip.wav") << true;
    QTest::newRow("dot dot to missing") << QStringLiteral("../missing.wav") << false;
    QTest::newRow("link out") << QStringLiteral("link.wav") << false;
    QTest::newRow("link to missing") << QStringLiteral("dangling.wav") << false;
    QTest::newRow("prefix sibling") << QStringLiteral("../recordings2/clip.wav") << false;
}

void TestCore::recordingsDirContainment()
{
    QFETCH(QString, relative);
    QFETCH(bool, inside);
    // The fixtures are rebuilt for every row; opening a file for writing creates it empty, and a
    // link that already exists from an earlier row is simply not made again.
    const QString root = AppPaths::recordingsDir();
    const QString outside = QFileInfo(root).absolutePath() + QStringLiteral("/outside.wav");
    QFile(outside).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/clip.wav")).open(QIODevice::WriteOnly);
    QDir().mkpath(root + QStringLiteral("2"));
    QFile(root + QStringLiteral("2/clip.wav")).open(QIODevice::WriteOnly);
    QFile::link(outside, root + QStringLiteral("/link.wav"));
    QFile::link(_home.filePath(QStringLiteral("nothing-here.wav")), root + QStringLiteral("/dangling.wav"));

    // An empty relative part tests the recordings folder itself rather than a path within it.
    const QString path = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    QCOMPARE(AppPaths::isInRecordingsDir(path), inside);
}

QTEST_MAIN(TestCore)
#include "tst_core.moc"
