// Guards against the include-layer check letting a forbidden include through (or refusing a permitted one).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the include-layer script as a separate process, first over the real application tree and
// then over small temporary trees that each hold a single file with one include.
class TstLayerCheck : public QObject
{
    Q_OBJECT

private:
    // Runs the check on `app`; returns its exit code and leaves its complaints in `output`.
    static int runCheck(const QString &app, QByteArray *output = nullptr)
    {
        QProcess check;
        // Stdout and stderr are merged so that anything the script prints on either stream ends up
        // in `output`; theTreeIsClean needs that output to be completely empty.
        check.setProcessChannelMode(QProcess::MergedChannels);
        // The script path is built at compile time by joining the VESK_SCRIPTS_DIR string literal
        // with the script name; the tree to check is passed as its only argument.
        check.start(QStringLiteral("bash"), {QStringLiteral(VESK_SCRIPTS_DIR "/check_layers.sh"), app});
        // A run that takes longer than 60 seconds gives -1, which never equals the 0 or 1 the
        // tests expect.
        if (!check.waitForFinished(60000))
            return -1;
        if (output)
            *output = check.readAll();
        // A crashed script also gives -1 instead of whatever exit code happens to be stored.
        return check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
    }

    static void write(const QDir &root, const QString &path, const QByteArray &text)
    {
        // Creates the file's parent folders first, e.g. "core/services/x.cpp" makes
        // root/core/services.
        QVERIFY(root.mkpath(QFileInfo(root.filePath(path)).path()));
        QFile file(root.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    // The real source tree must pass with exit code 0 and no message at all.
    void theTreeIsClean()
    {
        QByteArray output;
        QCOMPARE(runCheck(QStringLiteral(VESK_APP_SOURCE_DIR), &output), 0);
        QVERIFY2(output.isEmpty(), output.constData());
    }

    // Each row gives a file path relative to the app root, the quoted include it contains, and
    // whether the check must accept it.
    void oneInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("core includes a feature") << "core/services/x.cpp"
                                                 << "features/chat/domain/message_entity.h" << false;
        QTest::newRow("tulvane includes a feature") << "tulvane/x.h"
                                                    << "features/auth/auth_cubit.h" << false;
        QTest::newRow("core includes the root") << "core/x.cpp"
                                                << "app_scope.h" << false;
        QTest::newRow("core includes its own folder") << "core/x.cpp"
                                                      << "core/log.h" << true;
        // A bare "x.h" only resolves next to the including file, and oneInclude creates
        // core/services/x.h for that purpose.
        QTest::newRow("core includes a file beside it") << "core/services/x.cpp"
                                                        << "x.h" << true;
        QTest::newRow("auth view includes family") << "features/auth/presentation/views/x.cpp"
                                                   << "features/family/presentation/family_cubit.h" << false;
        QTest::newRow("chat includes auth") << "features/chat/presentation/cubit/x.cpp"
                                            << "features/auth/domain/auth_repository.h" << false;
        QTest::newRow("chat controller uses the call's recorder")
            << "features/chat/presentation/cubit/x.cpp"
            << "features/call/data/huddle_audio_recorder.h" << true;
        QTest::newRow("main view opens the family hub")
            << "features/chat/presentation/views/zorp_main_view.cpp"
            << "features/family/presentation/widgets/family_hub_button.h" << true;
        QTest::newRow("chat widget reaches into family")
            << "features/chat/presentation/widgets/x.cpp"
            << "features/family/presentation/widgets/family_hub_button.h" << false;
        QTest::newRow("family screen asks the sign-in holder")
            << "features/family/presentation/views/x.cpp"
            << "features/auth/presentation/auth_cubit.h" << true;
        QTest::newRow("chat screen shows the signed-in user")
            << "features/chat/presentation/widgets/x.cpp"
            << "features/auth/presentation/auth_cubit.h" << true;
        QTest::newRow("chat data reads the account repository")
            << "features/chat/data/x.cpp"
            << "features/auth/data/auth_repository_impl.h" << false;
        QTest::newRow("feature includes its own folder") << "features/call/presentation/x.cpp"
                                                         << "features/call/domain/call_status.h" << true;
        QTest::newRow("feature includes core, tulvane, engine and the root")
            << "features/chat/presentation/x.cpp"
            << "app_scope.h" << true;
        QTest::newRow("account repository implements chat's port")
            << "features/auth/data/x.h"
            << "features/chat/domain/member_directory.h" << true;
        QTest::newRow("account repository reads chat messages")
            << "features/auth/data/x.h"
            << "features/chat/domain/message_entity.h" << false;
        QTest::newRow("call screen reads the chat controller")
            << "features/call/presentation/windows/x.cpp"
            << "features/chat/presentation/cubit/chat_cubit.h" << true;
        QTest::newRow("chat screen reads the call holder")
            << "features/chat/presentation/views/x.cpp"
            << "features/call/presentation/call_cubit.h" << true;
        QTest::newRow("call domain reads family records") << "features/call/domain/x.h"
                                                          << "features/family/domain/x.h" << false;
    }

    // Builds a minimal tree in a fresh temporary directory, so only the file under test can
    // produce a complaint.
    void oneInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        // These fixed headers give the permitted rows a real target to point at: the root, core's
        // own folder, and the file beside core/services/x.cpp.
        write(root, QStringLiteral("app_scope.h"), "#pragma once\n");
        write(root, QStringLiteral("core/log.h"), "#pragma once\n");
        write(root, QStringLiteral("core/services/x.h"), "#pragma once\n");
        // The file also includes the system header <QString>, which must never be reported
        // whatever the row expects.
        write(root, file, "#pragma once\n\n#include \"" + include.toUtf8() + "\"\n#include <QString>\n");
        QByteArray output;
        // A refused include must give exit code 1. For example, "core includes a feature" expects
        // 1, while "core includes its own folder" expects 0.
        QCOMPARE(runCheck(dir.path(), &output), allowed ? 0 : 1);
        // A refused include must be named in the output; an accepted one must not appear there.
        QCOMPARE(output.contains(include.toUtf8()), !allowed);
    }
};

// Runs with a QCoreApplication, since the tests start processes and write files without any GUI.
QTEST_GUILESS_MAIN(TstLayerCheck)
#include "tst_layer_check.moc"
