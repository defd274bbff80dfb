// Guards the update path: a wrong version comparison, a manifest misread, a download that hangs or
// reports success falsely, and above all an installer started without a valid signature.
#include "core/app_paths.h"
#include "core/constants/app_constants.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/update/update_action_buttons.h"
#include "core/update/update_dialog.h"
#include "core/update/update_download_progress.h"
#include "core/update/update_install_flow.h"
#include "core/update/update_service.h"
#include "fakes/fake_download_site.h"
#include "fakes/gated_gpgv.h"
#include "fakes/log_capture.h"
#include "support/openpgp_signer.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "support/small_file_system.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace vesk;
using fakes::FakeDownloadSite;
using fakes::HttpFakeServer;

namespace {

// The launcher, exit and browser of one dialog, recorded instead of acting.
struct Recorder
{
    // Each path the launch callback received, in call order, failed starts included.
    QStringList launched;
    // Times exitApplication was called. Tests expect 1 after a successful first start and 0 after
    // any failure.
    int exits = 0;
    QList<QUrl> opened;
    // When not empty, launch records the path and then fails with this text.
    QString launchError;
};

// Fills size bytes with i*7 % 251. For example, byte 1 is 7, byte 36 is 252 % 251 = 1, and byte 40
// is 280 % 251 = 29. The content is fixed for a given size, so a test can compare the written
// installer with what was served.
QByteArray installerBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void versionComparison_data();
    void versionComparison();
    void manifestReading_data();
    void manifestReading();
    void checkOffersNewerVersionsOnce_data();
    void checkOffersNewerVersionsOnce();
    void verifiedInstallerStartsAndExits();
    void installerIsNeverRunUnverified_data();
    void installerIsNeverRunUnverified();
    void installerReachesDownloadsOnlyVerified_data();
    void installerReachesDownloadsOnlyVerified();
    void failedStartKeepsTheClientOpen();
    void openInstallerStartsOncePerPress();
    void fullDownloadsDiskKeepsTheOlderInstaller();
    void failedDownloadIsToldInPortuguese_data();
    void failedDownloadIsToldInPortuguese();
    void twoDownloadsKeepTheirOwnSignatures();
    void progressWithoutDeclaredLength();
    void stalledDownloadFails();
    void closingTheDialogCancelsTheDownload();
    void addressWithoutFileFails();
    void noInstallerAddressOpensDownloadsPage();
    void mandatoryUpdateIgnoresBarrier();
    void compactLayoutStacksButtons();
    void gatedGpgvEndsWithItsFolder();

private:
    UpdateEnvironment environment();
    tulvane::TulvaneModalLayer *openDialog(const UpdateInfo &info);
    UpdateDialog *dialog() const;
    UpdateInfo offered(const QString &version = QStringLiteral("9.1.0"), bool mandatory = false);
    void waitForStatus(const QString &prefix, int timeoutMs = 20000);

    // Made once per run. It signs bytes, and its keyring path is what environment() hands to the
    // flow as the verification keyring.
    std::unique_ptr<testing::OpenPgpSigner> _signer;
    std::unique_ptr<FakeDownloadSite> _site;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<QTemporaryDir> _downloads;
    std::unique_ptr<QWidget> _window;
    // QPointer turns null when the layer is destroyed. Tests poll !_layer to see the dialog close.
    QPointer<tulvane::TulvaneModalLayer> _layer;
    // Shared with the lambdas that environment() builds, so the callbacks and the test read and
    // write the same record.
    std::shared_ptr<Recorder> _recorder;
    QString _keyring;
    // An empty path, or a _maxInstallerBytes of 0, means environment() leaves UpdateEnvironment's
    // own default in place. init() resets all four of these fields before each test.
    QString _gpgvProgram;
    QString _downloadFolder;
    qint64 _maxInstallerBytes = 0;
};

void TestUpdate::initTestCase()
{
    tulvane::TulvaneTheme::install();
    // Package info is loaded once, before any check compares an offered version with the running
    // one.
    AppConstants::loadPackageInfo();
    _signer = std::make_unique<testing::OpenPgpSigner>();
    QVERIFY2(_signer->isValid(), qPrintable(_signer->error()));
}

void TestUpdate::init()
{
    _site = std::make_unique<FakeDownloadSite>();
    QVERIFY(_site->listen());
    _http = std::make_unique<HttpClient>(QList<QUrl> {});
    _downloads = std::make_unique<QTemporaryDir>();
    _window = std::make_unique<QWidget>();
    _window->resize(1280, 720);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _recorder = std::make_shared<Recorder>();
    // Reset each test, because installerIsNeverRunUnverified replaces the keyring with an empty or
    // relative path.
    _keyring = _signer->keyringPath();
    _gpgvProgram.clear();
    _downloadFolder = _downloads->path();
    _maxInstallerBytes = 0;
}

void TestUpdate::cleanup()
{
    // Tears down in reverse order of init: the window with its dialog layers goes first, then the
    // HTTP client, then the site.
    _window.reset();
    _http.reset();
    _site.reset();
}

// Builds a fresh environment from the fixture fields as they are when the dialog or flow is made.
// Tests therefore change _keyring, _gpgvProgram, _downloadFolder or _maxInstallerBytes before
// calling openDialog().
UpdateEnvironment TestUpdate::environment()
{
    UpdateEnvironment environment;
    environment.downloadSite = _site->baseUrl();
    environment.downloadFolder = _downloadFolder;
    environment.keyring = _keyring;
    if (!_gpgvProgram.isEmpty())
        environment.gpgvProgram = _gpgvProgram;
    if (_maxInstallerBytes > 0)
        environment.maxInstallerBytes = _maxInstallerBytes;
    // A 50 ms exit delay and a 2 s stall limit keep waits short. stalledDownloadFails relies on
    // the stall limit firing well inside its 10 s wait.
    environment.exitDelay = std::chrono::milliseconds(50);
    environment.stallLimit = std::chrono::milliseconds(2000);
    const std::shared_ptr<Recorder> recorder = _recorder;
    // The path is recorded before the error check, so a failed start still counts in launched, as
    // failedStartKeepsTheClientOpen expects.
    environment.launch = [recorder](const QString &path) {
        recorder->launched << path;
        if (!recorder->launchError.isEmpty())
            return Outcome<Done>::failure(recorder->launchError);
        return Outcome<Done>::success(Done {});
    };
    environment.exitApplication = [recorder] { ++recorder->exits; };
    environment.openUrl = [recorder](const QUrl &url) { recorder->opened << url; };
    return environment;
}

// Sets the site's offer and returns the matching UpdateInfo. The title is built as fromJson builds
// it, and the installer is listed only under the linux key.
UpdateInfo TestUpdate::offered(const QString &version, bool mandatory)
{
    FakeDownloadSite::Offer offer;
    offer.version = version;
    offer.mandatory = mandatory;
    offer.notes = QStringLiteral("Correções de chamadas.\nNovo cofre pessoal.");
    _site->setOffer(offer);
    UpdateInfo info;
    info.version = version;
    info.mandatory = mandatory;
    info.title = QStringLiteral("Vesk ") + version;
    info.notes = offer.notes;
    info.downloads.insert(QStringLiteral("linux"), _site->installerUrl().toString());
    return info;
}

tulvane::TulvaneModalLayer *TestUpdate::openDialog(const UpdateInfo &info)
{
    // Keeps the returned layer in the QPointer, so dialog() and the close checks follow its
    // lifetime.
    _layer = UpdateDialog::open(_window.get(), *_http, info, environment());
    return _layer;
}

UpdateDialog *TestUpdate::dialog() const
{
    return _layer ? qobject_cast<UpdateDialog *>(_layer->content()) : nullptr;
}

void TestUpdate::waitForStatus(const QString &prefix, int timeoutMs)
{
    // Polls the flow's status text until it starts with prefix. On timeout, the failure message
    // shows the last status seen.
    QVERIFY(dialog());
    QVERIFY2(
        QTest::qWaitFor([&] { return dialog()->flow().state().statusText.startsWith(prefix); }, timeoutMs),
        qPrintable(dialog()->flow().state().statusText));
}

void TestUpdate::versionComparison_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("newer");
    // The lower-case v is dropped and pieces compare as numbers: 10 > 9, even though "10" sorts
    // before "9" as text.
    QTest::newRow("lower-case v, later patch") << "v1.2.10"
                                               << "1.2.9" << true;
    // A missing third piece counts as 0, so "1.2" equals "1.2.0" and is not newer.
    QTest::newRow("missing piece counts 0") << "1.2"
                                            << "1.2.0" << false;
    QTest::newRow("fourth piece ignored") << "1.2.3.9"
                                          << "1.2.3" << false;
    // "-beta" is ignored, leaving 1.3.0 against 1.2.9: newer.
    QTest::newRow("suffix counts 0") << "1.3.0-beta"
                                     << "1.2.9" << true;
    // The running "+17" is ignored, so 1.2.4 is compared with 1.2.3.
    QTest::newRow("running build suffix") << "1.2.4"
                                          << "1.2.3+17" << true;
    // Only a lower-case v is stripped, so "V2.0.0" is not taken as newer.
    QTest::newRow("upper-case V stays") << "V2.0.0"
                                        << "1.9.0" << false;
    QTest::newRow("empty offer") << ""
                                 << "0.0.1" << false;
    QTest::newRow("older") << "0.9.9"
                           << "1.0.0" << false;
}

void TestUpdate::versionComparison()
{
    QFETCH(QString, offered);
    QFETCH(QString, running);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(offered, running), newer);
}

void TestUpdate::manifestReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("installer");
    // The linux entry of versions_by_platform overrides the top-level version. The installer is
    // also taken from the linux entry of downloads, not the windows one.
    QTest::newRow("platform member wins")
        << QByteArray(R"({"version":"1.0.0","versions_by_platform":{"linux":"2.0.0"},"mandatory":true,)"
                      R"("downloads":{"linux":"https://d/x.run","windows":"https://d/x.exe"}})")
        << true << "2.0.0" << true << "https://d/x.run";
    // A "true" written as text does not make the update mandatory, and the manifest is still read.
    QTest::newRow("mandatory as text")
        << QByteArray(R"({"version":"1.0.0","mandatory":"true"})") << true << "1.0.0" << false << "";
    // A numeric version is read as the text "3".
    QTest::newRow("number version") << QByteArray(R"({"version":3})") << true << "3" << false << "";
    // A downloads member that is not an object fails the whole reading, as does a
    // versions_by_platform that is not an object in the next row.
    QTest::newRow("downloads not an object")
        << QByteArray(R"({"version":"1.0.0","downloads":[]})") << false << "" << false << "";
    QTest::newRow("versions not an object")
        << QByteArray(R"({"versions_by_platform":"2.0.0"})") << false << "" << false << "";
}

void TestUpdate::manifestReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    // Text that is not JSON gives an empty object here, which fromJson must handle like any other
    // object.
    const Outcome<UpdateInfo> info = UpdateInfo::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(info.ok(), ok);
    if (!ok)
        return;
    QFETCH(QString, version);
    QFETCH(bool, mandatory);
    QFETCH(QString, installer);
    QCOMPARE(info.value().version, version);
    QCOMPARE(info.value().title, QStringLiteral("Vesk ") + version);
    QCOMPARE(info.value().mandatory, mandatory);
    // An absent installer URL becomes an empty string, so rows without downloads expect "".
    QCOMPARE(info.value().targetDownloadUrl().value_or(QString()), installer);
}

void TestUpdate::checkOffersNewerVersionsOnce_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("notes");
    // With no charset in the content type, the body is read as UTF-8.
    QTest::newRow("newer, utf-8 by default")
        << QByteArray(R"({"version":"9.0.0","notes":"Ligações mais estáveis"})")
        << QByteArray("application/json") << 200 << true << QStringLiteral("Ligações mais estáveis");
    // The same notes sent as Latin-1 bytes, with the charset named, must decode to the same text
    // as the UTF-8 row.
    QTest::newRow("newer, latin-1 named")
        << QByteArray("{\"version\":\"9.0.0\",\"notes\":\"Liga\xe7\xf5"
                      "es\"}")
        << QByteArray("application/json; charset=ISO-8859-1") << 200 << true << QStringLiteral("Ligações");
    // This version is expected not to be newer than the running one, so no dialog appears.
    QTest::newRow("same version") << QByteArray(R"({"version":"0.1.0"})") << QByteArray("application/json")
                                  << 200 << false << QString();
    QTest::newRow("server error") << QByteArray("{}") << QByteArray("application/json") << 500 << false
                                  << QString();
    QTest::newRow("not an object") << QByteArray("[1]") << QByteArray("application/json") << 200 << false
                                   << QString();
}

void TestUpdate::checkOffersNewerVersionsOnce()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QFETCH(bool, dialog);
    QFETCH(QString, notes);
    // Only the manifest path is overridden. The two trailing Reply members are left empty.
    _site->http().setReply(QStringLiteral("/downloads/version.json"),
                           HttpFakeServer::Reply {status, body, contentType, {}, {}});
    UpdateService service(*_http, environment());
    // The manifest address is derived from environment.downloadSite and must match where the site
    // serves it.
    QCOMPARE(service.manifestUrl(), _site->manifestUrl());

    // false marks an unforced check. The coroutine is run to its end before the overlay is
    // inspected.
    QCoro::waitFor(service.checkAndPrompt(_window.get(), false));
    auto &overlay = tulvane::TulvaneOverlay::of(_window.get());
    QCOMPARE(overlay.layers().size(), dialog ? 1 : 0);
    if (dialog) {
        const auto *notesLabel
            = overlay.topLayer()->content()->findChild<QLabel *>(QStringLiteral("updateNotes"));
        QVERIFY(notesLabel);
        QCOMPARE(notesLabel->text(), notes);
    }
    // Checked once per run, failed or not; only a forced check asks again.
    QCOMPARE(_site->http().requestsTo(QStringLiteral("/downloads/version.json")).size(), 1);
    QCoro::waitFor(service.checkAndPrompt(_window.get(), false));
    QCOMPARE(_site->http().requestsTo(QStringLiteral("/downloads/version.json")).size(), 1);
    QCoro::waitFor(service.checkAndPrompt(_window.get(), true));
    QCOMPARE(_site->http().requestsTo(QStringLiteral("/downloads/version.json")).size(), 2);
}

void TestUpdate::verifiedInstallerStartsAndExits()
{
    // 300 KiB in 32 KiB chunks is 10 chunks (9 full and one of 12 KiB), one every 5 ms, so the
    // download spans several progress updates.
    const QByteArray bytes = installerBytes(300 * 1024);
    HttpFakeServer::StreamedReply plan;
    plan.chunkSize = 32 * 1024;
    plan.interval = std::chrono::milliseconds(5);
    const QByteArray signature = _signer->sign(bytes);
    QVERIFY2(!signature.isEmpty(), qPrintable(_signer->error()));
    _site->setInstaller(bytes, signature, plan);
    // A file of the same name is replaced.
    QFile old(QDir(_downloads->path()).filePath(QStringLiteral("vesk-installer.run")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    // Right after the click, the button reads "Baixando..." and the close button is hidden, so the
    // user cannot close mid-download.
    QCOMPARE(dialog()->buttons()->updateButton()->text(), QStringLiteral("Baixando..."));
    QVERIFY(!dialog()->buttons()->closeButton()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(_recorder->launched.size(), 1, 20000);
    const QString path = _recorder->launched.first();
    QCOMPARE(path, old.fileName());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    // Of group read, other read and owner execute, only owner execute may be set: runnable by its
    // owner, unreadable by others.
    QCOMPARE(written.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner),
             QFile::Permissions(QFile::ExeOwner));
    const UpdateDownloadState &state = dialog()->flow().state();
    QVERIFY(state.installerReady);
    QCOMPARE(state.progress, 1.0);
    QCOMPARE(state.statusText,
             QStringLiteral("Download concluído! Abrindo instalador e encerrando o app..."));
    // Nothing of the copy is left beside it.
    QCOMPARE(QDir(_downloads->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("vesk-installer.run")});
    // The exit is called once, after the 50 ms exit delay that follows the start.
    QTRY_COMPARE(_recorder->exits, 1);
    QVERIFY(dialog()->buttons()->openButton()->isVisible());
    QCOMPARE(dialog()->buttons()->closeButton()->text(), QStringLiteral("Fechar"));
    // The ready card fits at once, without a scroll bar and without a resize of the window.
    const auto *scroll = dialog()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    testsupport::ScreenChecks::verifyDesign(_layer->surface());
    // The screenshot is skipped once verifyDesign has failed, so a broken layout is not saved as a
    // reference picture.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(
        !testsupport::ScreenArtifacts::saveScreenshot(_window.get(), QStringLiteral("update_dialog_ready"))
             .isEmpty());

    // "Abrir Instalador" verifies and starts it again, without ending the client.
    QTest::mouseClick(dialog()->buttons()->openButton(), Qt::LeftButton);
    QTRY_COMPARE(_recorder->launched.size(), 2);
}

void TestUpdate::installerIsNeverRunUnverified_data()
{
    QTest::addColumn<QString>("keyring");
    QTest::addColumn<int>("signature");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("fetched");
    // Good is 0, OtherData 1 and Missing 2. The rows store them as int, and the test compares
    // against 0 and 1.
    enum { Good, OtherData, Missing };
    // A build that cannot verify refuses before fetching anything.
    const QString refused = QStringLiteral(
        "Não é possível atualizar por aqui: nenhuma chave de verificação configurada nesta versão. Nada foi "
        "baixado.");
    // Without an absolute keyring, the flow refuses before any request for the installer, so
    // fetched is false.
    QTest::newRow("no keyring") << QString() << int(Good) << refused << false;
    QTest::newRow("keyring not absolute") << QStringLiteral("keys.gpg") << int(Good) << refused << false;
    // "signer" is replaced by the signer's keyring path in the test. These two rows fetch the
    // installer once, then reject it at verification.
    QTest::newRow("signature of other bytes") << QStringLiteral("signer") << int(OtherData)
                                              << "Erro ao baixar: assinatura do instalador inválida" << true;
    QTest::newRow("no signature served") << QStringLiteral("signer") << int(Missing)
                                         << "Erro ao baixar: assinatura do instalador não encontrada" << true;
}

void TestUpdate::installerIsNeverRunUnverified()
{
    QFETCH(QString, keyring);
    QFETCH(int, signature);
    QFETCH(QString, status);
    QFETCH(bool, fetched);
    // Only the marker "signer" is swapped. Empty and relative keyrings reach the flow as written.
    _keyring = keyring == QLatin1String("signer") ? _signer->keyringPath() : keyring;
    const QByteArray bytes = installerBytes(40 * 1024);
    QByteArray signatureBytes;
    // Missing leaves signatureBytes empty, which the row expects to mean no signature is served.
    if (signature == 0)
        signatureBytes = _signer->sign(bytes);
    else if (signature == 1)
        signatureBytes = _signer->sign("something else");
    _site->setInstaller(bytes, signatureBytes);
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog()->flow().state().failed);
    const UpdateDownloadState &state = dialog()->flow().state();
    QCOMPARE(state.statusText, status);
    QVERIFY(!state.installerReady);
    QVERIFY(!state.installerPath);
    // The installer path's request count tells refusing before fetching apart from fetching and
    // then rejecting.
    QCOMPARE(_site->http().requestsTo(_site->installerUrl().path()).size(), fetched ? 1 : 0);
    // Nothing unverified is left behind, and the failure shows as one, never as a full bar.
    QCOMPARE(QDir(_downloads->path()).entryList(QDir::Files), QStringList());
    UpdateDownloadProgress *progress = dialog()->progressSection();
    QVERIFY(progress->isVisible());
    // On failure the bar is hidden and the status is drawn in the failure colour, so it never
    // looks like a finished download.
    QVERIFY(!progress->bar()->isVisible());
    QVERIFY(progress->statusLabel()->styleSheet().contains(tulvane::colors::failureText.name()));
    // The update button is shown again so the user can retry.
    QVERIFY(dialog()->buttons()->updateButton()->isVisible());
    QVERIFY(_recorder->launched.isEmpty());
    QCOMPARE(_recorder->exits, 0);
    if (!fetched)
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                              QStringLiteral("update_dialog_refused"))
                     .isEmpty());
}

void TestUpdate::installerReachesDownloadsOnlyVerified_data()
{
    QTest::addColumn<bool>("goodSignature");
    QTest::addColumn<bool>("closeWhileVerifying");
    QTest::newRow("good signature") << true << false;
    QTest::newRow("bad signature") << false << false;
    QTest::newRow("closed while verifying") << true << true;
}

void TestUpdate::installerReachesDownloadsOnlyVerified()
{
    QFETCH(bool, goodSignature);
    QFETCH(bool, closeWhileVerifying);
    // The gpgv program from GatedGpgv is used for verification. The test waits until its run is
    // waiting, inspects the state, and only then lets it go with open().
    fakes::GatedGpgv gpgv;
    QVERIFY(gpgv.isValid());
    _gpgvProgram = gpgv.program();
    const QByteArray bytes = installerBytes(40 * 1024);
    // A bad signature is a valid signature over other bytes, so only the comparison with the
    // installer fails.
    _site->setInstaller(bytes, _signer->sign(goodSignature ? bytes : QByteArray("something else")));
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gpgv.isWaiting(), 20000);

    // While the signature is checked the installer is nowhere the user would start it from, and the
    // dialog says what it does.
    const QDir downloads(_downloads->path());
    QCOMPARE(downloads.entryList(QDir::Files), QStringList());
    const UpdateDownloadState &state = dialog()->flow().state();
    QCOMPARE(state.statusText, QStringLiteral("Verificando assinatura..."));
    QVERIFY(!state.installerReady);
    QVERIFY(!dialog()->buttons()->openButton()->isVisible());
    QCOMPARE(dialog()->buttons()->updateButton()->text(), QStringLiteral("Verificando..."));
    // While verifying, the button is disabled and reads "Verificando...", so a second press cannot
    // start another run.
    QVERIFY(!dialog()->buttons()->updateButton()->isEnabled());
    if (goodSignature && !closeWhileVerifying)
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                              QStringLiteral("update_dialog_verifying"))
                     .isEmpty());
    if (closeWhileVerifying) {
        // Escape closes the dialog while the verification is still held. The QPointer going null
        // confirms the layer was destroyed.
        QTest::keyClick(_layer.data(), Qt::Key_Escape);
        QTRY_VERIFY(!_layer);
    }

    // The gate is opened only after the checks, and the test waits for the run to end, so the flow
    // sees gpgv's answer.
    QVERIFY(gpgv.open());
    QTRY_VERIFY_WITH_TIMEOUT(gpgv.hasEnded(), 20000);
    if (goodSignature && !closeWhileVerifying) {
        QTRY_COMPARE(_recorder->launched,
                     QStringList {downloads.filePath(QStringLiteral("vesk-installer.run"))});
        QFile installer(_recorder->launched.first());
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), bytes);
        QVERIFY(dialog()->flow().state().installerReady);
        return;
    }
    // A flow closed while verifying went with its folder; a bad signature fails the flow once gpgv's
    // answer is read.
    if (!closeWhileVerifying)
        QTRY_VERIFY(dialog()->flow().state().failed);
    // Every other end leaves nothing: not in the downloads folder, not in the flow's own.
    QCOMPARE(downloads.entryList(QDir::Files), QStringList());
    // The flow's working folder is created under AppPaths::tempDir() with an update- prefix. It
    // must be gone after a failure or a close.
    QCOMPARE(QDir(AppPaths::tempDir()).entryList({QStringLiteral("update-*")}, QDir::AllEntries),
             QStringList());
    QVERIFY(_recorder->launched.isEmpty());
}

void TestUpdate::failedStartKeepsTheClientOpen()
{
    // The start itself fails with this text, after a successful download and verification.
    _recorder->launchError = QStringLiteral("permissão negada");
    const QByteArray bytes = installerBytes(20 * 1024);
    _site->setInstaller(bytes, _signer->sign(bytes));
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    // The start error is appended after "Erro ao abrir o instalador: ". The open button stays so
    // the user can try again, and the client is not ended.
    waitForStatus(QStringLiteral("Erro ao abrir o instalador: "));
    QCOMPARE(dialog()->flow().state().statusText,
             QStringLiteral("Erro ao abrir o instalador: permissão negada"));
    QVERIFY(dialog()->buttons()->openButton()->isVisible());
    QCOMPARE(_recorder->launched.size(), 1);
    QCOMPARE(_recorder->exits, 0);

    // "Abrir Instalador" starts it now: the earlier error goes.
    _recorder->launchError.clear();
    // A second press verifies again and launches. The earlier failed flag and error status are
    // cleared once verifying ends.
    QTest::mouseClick(dialog()->buttons()->openButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(_recorder->launched.size(), 2, 20000);
    QTRY_VERIFY(!dialog()->flow().state().verifying);
    QVERIFY(!dialog()->flow().state().failed);
    QVERIFY2(!dialog()->flow().state().statusText.startsWith(QStringLiteral("Erro")),
             qPrintable(dialog()->flow().state().statusText));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                          QStringLiteral("update_dialog_started_after_error"))
                 .isEmpty());
}

void TestUpdate::openInstallerStartsOncePerPress()
{
    const QByteArray bytes = installerBytes(20 * 1024);
    _site->setInstaller(bytes, _signer->sign(bytes));
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    // The first start is followed by the exit call. Only then is the open button exercised.
    QTRY_COMPARE_WITH_TIMEOUT(_recorder->exits, 1, 20000);
    QCOMPARE(_recorder->launched.size(), 1);

    // Pressed twice while the first press still checks the installer: one start.
    QPushButton *openButton = dialog()->buttons()->openButton();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    // The first press disables the button while its check runs, so the second click lands on a
    // disabled button and starts nothing.
    QTest::mouseClick(openButton, Qt::LeftButton);
    QVERIFY(!openButton->isEnabled());
    QTest::mouseClick(openButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(openButton->isEnabled(), 20000);
    QCOMPARE(_recorder->launched.size(), 2);
    // A second press 300 ms after the first, its check over: the same press, no second start.
    QTest::qWait(int(std::max<qint64>(0, 300 - sinceFirst.elapsed())));
    QTest::mouseClick(openButton, Qt::LeftButton);
    QVERIFY(dialog()->flow().state().installerReady);
    QVERIFY(!QTest::qWaitFor([&] { return _recorder->launched.size() > 2; }, 500));
    QCOMPARE(_recorder->launched.size(), 2);
    // A press after a pause is a new one.
    QTest::qWait(2000);
    // Two starts asked at once, both awaited to their end: still one start.
    QCoro::Task<> first = dialog()->flow().openInstaller();
    QCoro::Task<> second = dialog()->flow().openInstaller();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    QCOMPARE(_recorder->launched.size(), 3);
    QVERIFY(!dialog()->flow().state().failed);
}

void TestUpdate::fullDownloadsDiskKeepsTheOlderInstaller()
{
    // A 300 KiB installer for a 64 KiB downloads disk that holds the user's earlier one.
    testsupport::SmallFileSystem disk(64 * 1024);
    QVERIFY(disk.isValid());
    // SmallFileSystem either mounts a 64 KiB tmpfs or imposes a 64 KiB file-size limit. The log
    // says which one this machine gave.
    qInfo("downloads disk: %s", disk.isMounted() ? "a 64 KiB tmpfs" : "a 64 KiB file-size limit");
    _downloadFolder = disk.path();
    const QString target = QDir(disk.path()).filePath(QStringLiteral("vesk-installer.run"));
    // 16 KiB of 'o' stands for the user's earlier installer, which must survive the failed write
    // unchanged.
    const QByteArray older(16 * 1024, 'o');
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(older), older.size());
    }
    const QByteArray bytes = installerBytes(300 * 1024);
    _site->setInstaller(bytes, _signer->sign(bytes));
    fakes::GatedGpgv gpgv;
    QVERIFY(gpgv.isValid());
    _gpgvProgram = gpgv.program();
    fakes::LogCapture log;
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gpgv.isWaiting(), 20000);
    // The download is whole in the flow's own folder; the downloads disk is full from here on (a
    // tmpfs is from the start).
    QVERIFY(disk.limitWrites());
    QVERIFY(gpgv.open());
    waitForStatus(QStringLiteral("Erro ao baixar: "));
    // The limit is lifted before the remaining checks read the disk.
    disk.unlimitWrites();

    QCOMPARE(dialog()->flow().state().statusText,
             QStringLiteral("Erro ao baixar: não foi possível gravar o instalador em ") + target);
    QVERIFY2(log.contains(QStringLiteral(">>> [UpdateInstallFlow] cannot write ") + target),
             qPrintable(log.lines().join('\n')));
    // Nothing of the new one is left, and the earlier one is whole.
    QCOMPARE(
        QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("vesk-installer.run")});
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), older);
    QCOMPARE(QDir(AppPaths::tempDir()).entryList({QStringLiteral("update-*")}, QDir::AllEntries),
             QStringList());
    QVERIFY(_recorder->launched.isEmpty());
    QCOMPARE(_recorder->exits, 0);
    // The update button is enabled again so the user can retry.
    QVERIFY(dialog()->buttons()->updateButton()->isEnabled());
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                          QStringLiteral("update_dialog_disk_full"))
                 .isEmpty());
}

void TestUpdate::failedDownloadIsToldInPortuguese_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("detail");
    // Status 0: nothing listens at the installer's address.
    QTest::newRow("not found") << 404 << qint64(0) << "o instalador não foi encontrado no servidor"
                               << "HTTP 404, Error transferring";
    QTest::newRow("server error") << 500 << qint64(0) << "o servidor de downloads respondeu com um erro"
                                  << "HTTP 500, Error transferring";
    QTest::newRow("nobody listening")
        << 0 << qint64(0) << "não foi possível conectar ao servidor de downloads"
        << "HTTP 0, Connection refused";
    // 64 KiB is served under a 16384-byte cap. The transfer stops once the answer exceeds the cap,
    // and the log names the cap.
    QTest::newRow("larger than allowed") << 200 << qint64(16 * 1024) << "o download foi interrompido"
                                         << "HTTP 200, answer larger than 16384 bytes";
}

void TestUpdate::failedDownloadIsToldInPortuguese()
{
    QFETCH(int, status);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    UpdateInfo info = offered();
    const QString installerPath = _site->installerUrl().path();
    // 200 serves a real installer under a size cap, another status serves a text reply at the
    // installer path, and 0 points the installer at a closed port.
    if (status == 200) {
        const QByteArray bytes = installerBytes(64 * 1024);
        _site->setInstaller(bytes, _signer->sign(bytes));
        _maxInstallerBytes = maxBytes;
    } else if (status != 0) {
        _site->http().setReply(installerPath, HttpFakeServer::Reply::text("Not Found", status));
    } else {
        // Listens on a free local port, takes its number and closes it, so nothing answers there
        // and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl nowhere = _site->installerUrl();
        nowhere.setPort(closed.serverPort());
        closed.close();
        info.downloads.insert(QStringLiteral("linux"), nowhere.toString());
    }
    fakes::LogCapture log;
    openDialog(info);
    // The first frame after the failure is what the dialog shows before any later layout pass.
    QObject frame;
    QStringList clipped;
    QPixmap firstFrame;
    connect(&dialog()->flow(), &UpdateInstallFlow::stateChanged, &frame, [&] {
        // Runs only on the first state change that shows a failure, before any later layout pass
        // changes the dialog.
        if (dialog()->flow().state().failed && firstFrame.isNull()) {
            clipped = testsupport::ScreenChecks::buttonsThatDoNotFit(dialog());
            firstFrame = _window->grab();
        }
    });
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    // The busy button laid out as the user sees it while the download runs, before the answer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY_WITH_TIMEOUT(!firstFrame.isNull(), 20000);

    QCOMPARE(dialog()->flow().state().statusText, QStringLiteral("Erro ao baixar: ") + reason);
    QVERIFY2(log.contains(QStringLiteral(">>> [UpdateInstallFlow] installer download failed: ") + detail),
             qPrintable(log.lines().join('\n')));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    // After the failure, the button reads "Atualizar Agora" again.
    QCOMPARE(dialog()->buttons()->updateButton()->text(), QStringLiteral("Atualizar Agora"));
    QVERIFY(_recorder->launched.isEmpty());
    // Only the 404 row saves the first frame as a picture.
    if (status == 404)
        QVERIFY(!testsupport::ScreenArtifacts::savePicture(firstFrame,
                                                           QStringLiteral("update_dialog_failed_first_frame"))
                     .isEmpty());
}

void TestUpdate::twoDownloadsKeepTheirOwnSignatures()
{
    // Two clients of one user fetch an installer of the same name, each from its own site into its own
    // folder; the first one's "Abrir Instalador" comes after the second has fetched its signature.
    const QByteArray firstBytes = installerBytes(30 * 1024);
    _site->setInstaller(firstBytes, _signer->sign(firstBytes));
    FakeDownloadSite otherSite;
    QVERIFY(otherSite.listen());
    const QByteArray secondBytes = installerBytes(20 * 1024);
    otherSite.setInstaller(secondBytes, _signer->sign(secondBytes));
    QTemporaryDir otherDownloads;
    // The second environment shares the recorder but writes into its own folder.
    UpdateEnvironment otherEnvironment = environment();
    otherEnvironment.downloadFolder = otherDownloads.path();
    UpdateInfo otherInfo = offered();
    otherInfo.downloads.insert(QStringLiteral("linux"), otherSite.installerUrl().toString());
    {
        // The flows are made directly, without dialogs. Both use the same HTTP client and
        // recorder, and each is destroyed at the end of this block.
        UpdateInstallFlow first(*_http, offered(), environment());
        UpdateInstallFlow second(*_http, otherInfo, otherEnvironment);
        QCoro::waitFor(first.startUpdate());
        QCoro::waitFor(second.startUpdate());
        // Each startUpdate runs through download, verification and start, giving one launch each.
        QCOMPARE(_recorder->launched.size(), 2);
        // The first flow's reopen verifies against its own signature, made for its own bytes, so
        // it launches its own path, not the second flow's.
        QCoro::waitFor(first.openInstaller());
        QVERIFY2(!first.state().failed, qPrintable(first.state().statusText));
        QCOMPARE(_recorder->launched.size(), 3);
        QCOMPARE(_recorder->launched.last(),
                 QDir(_downloads->path()).filePath(QStringLiteral("vesk-installer.run")));
    }
    // Each signature went with its flow.
    QCOMPARE(QDir(AppPaths::tempDir()).entryList({QStringLiteral("update-*")}, QDir::AllEntries),
             QStringList());
}

void TestUpdate::progressWithoutDeclaredLength()
{
    // Sizes are shown in units of 1024*1024 bytes with one decimal. The assumed installer size
    // shows as 53.0 MB.
    QCOMPARE(UpdateInstallFlow::progressText(0, UpdateInstallFlow::kAssumedInstallerBytes),
             QStringLiteral("Baixando: 0.0 MB / 53.0 MB (0%)"));
    // 3.5 MiB of 7 MiB is 3670016 / 7340032, which is 50%.
    QCOMPARE(UpdateInstallFlow::progressText(3 * 1024 * 1024 + 512 * 1024, 7 * 1024 * 1024),
             QStringLiteral("Baixando: 3.5 MB / 7.0 MB (50%)"));
    // More than assumed: held at 100 %.
    QCOMPARE(UpdateInstallFlow::progressText(60 * 1024 * 1024, UpdateInstallFlow::kAssumedInstallerBytes),
             QStringLiteral("Baixando: 60.0 MB / 53.0 MB (100%)"));

    const QByteArray bytes = installerBytes(256 * 1024);
    HttpFakeServer::StreamedReply plan;
    // With no declared length, the flow measures against the assumed 53 MB. 256 KiB is about 0.5%
    // of that, shown as 0%.
    plan.declareLength = false;
    plan.chunkSize = 16 * 1024;
    // 16 chunks of 16 KiB, one every 100 ms, take about 1.6 s, long enough to catch the
    // "Baixando:" status.
    plan.interval = std::chrono::milliseconds(100);
    _site->setInstaller(bytes, _signer->sign(bytes), plan);
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    // The first status is set during the click itself, before any data arrives.
    QCOMPARE(dialog()->flow().state().statusText, QStringLiteral("Iniciando download..."));
    // A maximum of 0 makes QProgressBar show a busy indicator when its minimum is also 0, as it is
    // until the length is known.
    QCOMPARE(dialog()->progressSection()->bar()->maximum(), 0);
    waitForStatus(QStringLiteral("Baixando: "));
    QVERIFY(dialog()->flow().state().statusText.endsWith(QStringLiteral(" MB / 53.0 MB (0%)")));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                          QStringLiteral("update_dialog_downloading"))
                 .isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(_recorder->launched.size(), 1, 20000);
}

void TestUpdate::stalledDownloadFails()
{
    HttpFakeServer::StreamedReply plan;
    // Two 4 KiB chunks arrive, then nothing more. The 2 s stall limit from environment() fails the
    // download, and the "sig" signature is never read.
    plan.stallAfter = 8 * 1024;
    plan.chunkSize = 4 * 1024;
    _site->setInstaller(installerBytes(64 * 1024), "sig", plan);
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    waitForStatus(QStringLiteral("Erro ao baixar: "), 10000);
    QCOMPARE(dialog()->flow().state().statusText,
             QStringLiteral("Erro ao baixar: o servidor de downloads parou de enviar dados"));
    // The flow is no longer downloading, and the button is enabled for a retry.
    QVERIFY(!dialog()->flow().state().downloading);
    QVERIFY(dialog()->buttons()->updateButton()->isEnabled());
    // The part that arrived went with the flow's own folder; nothing reached the downloads folder.
    QCOMPARE(QDir(AppPaths::tempDir()).entryList({QStringLiteral("update-*")}, QDir::AllEntries),
             QStringList());
    QCOMPARE(QDir(_downloads->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(_recorder->launched.isEmpty());
}

void TestUpdate::closingTheDialogCancelsTheDownload()
{
    // 512 KiB in 8 KiB chunks every 20 ms is 64 chunks, about 1.3 s, so Escape lands mid-transfer.
    const QByteArray bytes = installerBytes(512 * 1024);
    HttpFakeServer::StreamedReply plan;
    plan.chunkSize = 8 * 1024;
    plan.interval = std::chrono::milliseconds(20);
    _site->setInstaller(bytes, _signer->sign(bytes), plan);
    openDialog(offered());
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    waitForStatus(QStringLiteral("Baixando: "));
    QTest::keyClick(_layer.data(), Qt::Key_Escape);
    QTRY_VERIFY(!_layer);
    // The flow went with the dialog, its folder and the partial download in it along; the server then
    // sees the transfer cut, and after that nothing can start.
    QCOMPARE(QDir(AppPaths::tempDir()).entryList({QStringLiteral("update-*")}, QDir::AllEntries),
             QStringList());
    // The site records that the installer's stream was cut before it finished.
    QTRY_COMPARE(_site->http().streamsCutShort(), QStringList {_site->installerUrl().path()});
    QCOMPARE(QDir(_downloads->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(_recorder->launched.isEmpty());
    QCOMPARE(_recorder->exits, 0);
}

void TestUpdate::addressWithoutFileFails()
{
    UpdateInfo info = offered();
    // The address ends in a folder with no file name, so there is nothing to name the download
    // after, and the flow reports a download error.
    info.downloads.insert(QStringLiteral("linux"),
                          _site->http().url(QStringLiteral("/downloads/")).toString());
    openDialog(info);
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    waitForStatus(QStringLiteral("Erro ao baixar: "));
    QVERIFY(_recorder->launched.isEmpty());
}

void TestUpdate::noInstallerAddressOpensDownloadsPage()
{
    UpdateInfo info = offered();
    // With no installer listed, the update button closes the dialog and opens the site's
    // /downloads page through openUrl instead.
    info.downloads.clear();
    openDialog(info);
    QTest::mouseClick(dialog()->buttons()->updateButton(), Qt::LeftButton);
    QTRY_VERIFY(!_layer);
    QCOMPARE(_recorder->opened, QList<QUrl> {_site->http().url(QStringLiteral("/downloads"))});
}

void TestUpdate::mandatoryUpdateIgnoresBarrier()
{
    openDialog(offered(QStringLiteral("9.1.0"), true));
    // For a mandatory update, neither a barrier click at (5,5) nor Escape closes the layer. Only
    // the close button does.
    QTest::mouseClick(_layer.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(_layer.data(), Qt::Key_Escape);
    QVERIFY(_layer && !_layer->isFinished());
    QTest::mouseClick(dialog()->buttons()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!_layer);
}

void TestUpdate::compactLayoutStacksButtons()
{
    openDialog(offered());
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QVERIFY(!dialog()->isCompact());
    const QPushButton *update = dialog()->buttons()->updateButton();
    const QPushButton *close = dialog()->buttons()->closeButton();
    QTRY_VERIFY(update->isVisible());
    // In the wide layout, both buttons share one row (centres within 2 px), with close to the left
    // of update, and the surface is at most kMaxWidth plus 2 px wide.
    QVERIFY(qAbs(update->geometry().center().y() - close->geometry().center().y()) <= 2);
    QVERIFY(close->x() < update->x());
    QVERIFY(_layer->surface()->width() <= UpdateDialog::kMaxWidth + 2);
    QVERIFY(testsupport::ScreenChecks::labelsThatDoNotFit(_layer->surface()).isEmpty());
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(), QStringLiteral("update_dialog"))
                 .isEmpty());

    // At 420 px wide the dialog turns compact and stacks update above close, and its surface must
    // stay inside the window.
    _window->resize(420, 720);
    QTRY_VERIFY(dialog()->isCompact());
    QTRY_VERIFY(update->y() < close->y());
    QVERIFY(_layer->surface()->geometry().right() < _window->width());
    // The whole content fits after that one resize: "Lembrar mais tarde" is in view, no scroll bar.
    const auto *scroll = dialog()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    // The close button's rectangle, mapped into the scroll viewport, must lie wholly inside it,
    // which proves it is in view without scrolling.
    const QRect closeInView(close->mapTo(scroll->viewport(), QPoint(0, 0)), close->size());
    QVERIFY2(scroll->viewport()->rect().contains(closeInView),
             qPrintable(QStringLiteral("close at %1,%2 %3x%4 outside %5x%6")
                            .arg(closeInView.x())
                            .arg(closeInView.y())
                            .arg(closeInView.width())
                            .arg(closeInView.height())
                            .arg(scroll->viewport()->width())
                            .arg(scroll->viewport()->height())));
    QVERIFY(
        !testsupport::ScreenArtifacts::saveScreenshot(_window.get(), QStringLiteral("update_dialog_compact"))
             .isEmpty());
}

void TestUpdate::gatedGpgvEndsWithItsFolder()
{
    // A run left at a closed gate when its test ends must not outlive it.
    auto gpgv = std::make_unique<fakes::GatedGpgv>();
    QVERIFY(gpgv->isValid());
    QProcess run;
    // Any run of the program waits at the gate. --version is enough to start one.
    run.start(gpgv->program(), {QStringLiteral("--version")});
    QVERIFY(run.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(gpgv->isWaiting(), 20000);
    // Destroying the GatedGpgv object must end the waiting run with a non-zero exit within 20 s.
    gpgv.reset();
    QVERIFY(run.waitForFinished(20000));
    QVERIFY(run.exitCode() != 0);
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
