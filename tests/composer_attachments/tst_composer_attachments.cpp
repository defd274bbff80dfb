// Guards the composer's attachments: each source ends in one upload and one
// message of the right kind (or in nothing when cancelled), failures are told
// with the server's answer, the progress of a large upload is shown until it
// ends, and dropped files and pasted images take the same path. An upload can be
// cancelled while it runs, says when no byte moves, and a failed one stays to be
// sent again (once) or discarded.
#include "core/platform/platform_camera_service.h"
#include "fakes/encoded_picture.h"
#include "features/chat/presentation/widgets/composer/attachment_picker_modal.h"
#include "features/chat/presentation/widgets/composer/attachment_tile.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "features/chat/presentation/widgets/composer/upload_progress_list.h"
#include "features/chat/presentation/widgets/composer/upload_progress_row.h"
#include "features/chat/presentation/widgets/composer/uploads_in_flight.h"
#include "features/chat/presentation/widgets/composer/video_input.h"
#include "support/composer_stack.h"
#include "support/fake_file_picker.h"
#include "support/foreign_drag.h"
#include "support/screen_artifacts.h"
#include "support/untidy_pictures.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace vesk;
using vesk::testsupport::ComposerStack;
using vesk::testsupport::FakeFilePicker;
using vesk::testsupport::ForeignDrag;
using vesk::testsupport::ScreenArtifacts;

namespace {

// A camera that answers what the test scripted, a turn of the loop later.
class ScriptedCamera final : public PlatformCameraService
{
public:
    // What capture hands back. The default is a success holding an empty optional, which the
    // "closed dialog" row relies on: nothing is captured, so nothing is sent and no notice
    // appears.
    Outcome<std::optional<PlatformCameraResult>> next
        = Outcome<std::optional<PlatformCameraResult>>::success({});
    // Each mode capture was asked for, in call order. The camera test waits until exactly one has
    // been recorded, then checks that it matches the source pressed.
    QList<ZorpCameraModeEnum> modes;

    // Records the mode and returns whatever next holds at that moment. The widget argument is
    // ignored, so the test sets next before pressing anything.
    QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> capture(QWidget *,
                                                                      ZorpCameraModeEnum mode) override
    {
        modes.append(mode);
        co_return next;
    }
};

// Writes content to name inside dir and returns the full path. If the file cannot be opened, or
// fewer bytes than content.size() are written, it returns an empty QString instead.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// A 4×3 blue picture encoded as PNG by the fakes helper. It is small but genuinely decodable, so
// the client can recognise it as an image.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return fakes::encodedPicture(image, "PNG");
}

// Searches every descendant of root (findChildren is recursive by default) for a Button with this
// object name. Hidden widgets with the same name are passed over. Returns the first visible match,
// or null when none is visible.
template<typename Button> Button *findNamed(QWidget *root, const QString &name)
{
    for (Button *button : root->findChildren<Button *>()) {
        if (button->objectName() == name && button->isVisible())
            return button;
    }
    return nullptr;
}

// Large enough to outlast every buffer between the client and a held gate.
constexpr qsizetype kLargeUpload = 24 * 1024 * 1024;

// The one row of the open channel, or null.
UploadProgressRow *onlyRow(ComposerStack &stack)
{
    // All uploads the cubit tracks. The row is looked up by the upload's id only when there is
    // exactly one. With zero or several uploads the result is null, so a wait on this also proves
    // no second upload started.
    const QList<UploadsInFlight::Upload> uploads = UploadsInFlight::of(stack.cubit).all();
    return uploads.size() == 1 ? stack.bar->uploadList()->row(uploads.first().id) : nullptr;
}

// Picks `name` (of `size` bytes) through "Documento" and waits until its upload is under way.
QByteArray pickLargeFile(ComposerStack &stack, FakeFilePicker &picker, const QString &name)
{
    // kLargeUpload bytes, 25,165,824 in all. They are filled with 'a' to 'w' repeating every 23
    // bytes: byte 0 is 'a', byte 22 is 'w', byte 23 is 'a' again. Comparing the stored copy with
    // this array therefore catches shifted or lost chunks as well as wrong length.
    QByteArray content(kLargeUpload, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 23);
    // The fake picker's next answer is the written path, so the pick below receives this file
    // without any dialog.
    picker.answerNext(writeFile(stack.dir, name, content));
    // Starts the "file" pick and send directly, without the sheet. The returned task is not kept
    // here, so callers wait for the row, a notice or a payload themselves.
    AttachmentPickerModal::pickAndSend(&stack.cubit, &stack.window, MessageType::file);
    // Handed back so the caller can compare it with what the server stored.
    return content;
}

bool layerOpen(ComposerStack &stack)
{
    // True while the window's overlay has any layer up, such as the sheet opened by the attach
    // button. An empty layer list means it has closed.
    return !tulvane::TulvaneOverlay::of(&stack.window).layers().isEmpty();
}

} // namespace

// Qt Test class. Each private slot is run as a test. A slot ending in _data supplies the rows for
// the slot of the same name, which reads them with QFETCH.
class TestComposerAttachments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pickedFiles_data();
    void pickedFiles();
    void comingSoonTiles_data();
    void comingSoonTiles();
    void camera_data();
    void camera();
    void refusedUploadIsTold();
    void largeUploadShowsProgressUntilItEnds();
    void cancelledUploadSendsNothing_data();
    void cancelledUploadSendsNothing();
    void stallIsSaidWhileNoByteMoves();
    void failedUploadStaysToBeSentAgain_data();
    void failedUploadStaysToBeSentAgain();
    void endedUploadTakesItsNoticeAlong_data();
    void endedUploadTakesItsNoticeAlong();
    void droppedFilesAndPastedImage();
    void fileListsOnTheComposer_data();
    void fileListsOnTheComposer();
    void sheetScreenshots();
};

void TestComposerAttachments::initTestCase()
{
    // Runs once before every test, so each widget built below uses the installed theme.
    tulvane::TulvaneTheme::install();
}

void TestComposerAttachments::pickedFiles_data()
{
    // Columns: the tile pressed, whether the picker is cancelled, the payload kind expected (empty
    // when nothing is sent), the picker filter expected as an int, the file's name and its bytes.
    QTest::addColumn<QString>("tile");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    const QString png = QStringLiteral("praia.png");
    // The same PNG goes through both tiles. Fotos must ask the picker for images and send kind
    // "image". Documento must ask for any file and send the picture as kind "file".
    QTest::newRow("Fotos sends an image")
        << "Fotos" << false << "image" << int(FilePicker::Filter::Images) << png << pngBytes();
    QTest::newRow("Documento sends an image as a file")
        << "Documento" << false << "file" << int(FilePicker::Filter::AnyFile) << png << pngBytes();
    // Same tile and filter as the first row, but the picker returns nothing. The filter is still
    // checked, because the picker is asked before the cancel is known.
    QTest::newRow("a cancelled picker sends nothing")
        << "Fotos" << true << "" << int(FilePicker::Filter::Images) << png << pngBytes();
    // No reader here decodes it: sent as a picture, no one could see it.
    QTest::newRow("Fotos sends a HEIC photo as a file")
        << "Fotos" << false << "file" << int(FilePicker::Filter::Images) << QStringLiteral("IMG_0001.HEIC")
        << testsupport::heicPhoto();
}

// Shared path for the four rows. The test opens the sheet, presses the tile, checks the one picker
// request, then checks either the silent cancel or the single payload, its stored bytes and the
// sending notice.
void TestComposerAttachments::pickedFiles()
{
    QFETCH(QString, tile);
    QFETCH(bool, cancel);
    QFETCH(QString, kind);
    QFETCH(int, filter);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    FakeFilePicker picker;
    // Held for the whole test, so the picks made below are answered by the fake picker.
    FilePicker::Override scoped(picker);
    const QString path = writeFile(stack.dir, fileName, content);
    // An empty optional plays a picker the user closed. Otherwise the fake returns the path just
    // written.
    picker.answerNext(cancel ? std::nullopt : std::optional<QString>(path));

    QTest::mouseClick(stack.bar->textInput()->attachButton(), Qt::LeftButton);
    // The sheet must be open before its tile is looked for. findNamed skips hidden tiles.
    QVERIFY(layerOpen(stack));
    QTest::mouseClick(findNamed<AttachmentTile>(&stack.window, tile), Qt::LeftButton);
    // Exactly one request is expected. A second would mean the tile asked twice.
    QVERIFY(QTest::qWaitFor([&] { return picker.requests().size() == 1; }, 20000));
    QCOMPARE(int(picker.requests().first()), filter);
    if (cancel) {
        // settle lets any pending work finish, so the empty checks that follow cannot pass merely
        // because nothing has happened yet.
        QVERIFY(stack.settle());
        QVERIFY(stack.sentPayloads().isEmpty());
        QVERIFY(stack.notices().isEmpty());
        // After a cancel, the focus goes back to the message field.
        QVERIFY(QTest::qWaitFor([&] { return stack.bar->textInput()->field()->hasFocus(); }, 20000));
        return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !stack.sentPayloads().isEmpty(); }, 20000));
    // The newest payload is the one this pick produced.
    const QJsonObject payload = stack.sentPayloads().last();
    QCOMPARE(payload.value(QLatin1String("kind")).toString(), kind);
    QCOMPARE(payload.value(QLatin1String("attachment_name")).toString(), fileName);
    // attachment_size must equal the bytes written, and the stored file under the last stored name
    // must be byte-for-byte the same.
    QCOMPARE(payload.value(QLatin1String("attachment_size")).toInteger(), content.size());
    QCOMPARE(stack.server.files().file(stack.server.files().lastStoredName()), content);
    // The file name is wrapped in U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
    // This keeps a right-to-left name from reordering the text around it.
    QCOMPARE(stack.notices().first(),
             QStringLiteral("Enviando \u2068") + fileName + QStringLiteral("\u2069..."));
}

void TestComposerAttachments::comingSoonTiles_data()
{
    // Each row gives a sheet tile and the exact notice it must produce, and nothing else.
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("notice");
    QTest::newRow("location") << "Localização"
                              << "🚧 Compartilhar localização ainda não está disponível — em breve!";
    QTest::newRow("contact") << "Contato"
                             << "🚧 Compartilhar contato ainda não está disponível — em breve!";
}

void TestComposerAttachments::comingSoonTiles()
{
    QFETCH(QString, tile);
    QFETCH(QString, notice);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(stack.bar->textInput()->attachButton(), Qt::LeftButton);
    QTest::mouseClick(findNamed<AttachmentTile>(&stack.window, tile), Qt::LeftButton);
    // The sheet closes by itself. Only then is the notice list compared, and it must hold that
    // single text.
    QVERIFY(QTest::qWaitFor([&] { return !layerOpen(stack); }, 20000));
    QCOMPARE(stack.notices(), QStringList {notice});
}

void TestComposerAttachments::camera_data()
{
    // source is the tile or button pressed. captured picks what the scripted camera returns:
    // photo, video, closed or failure. kind and namePattern describe the payload, and notice is
    // the expected first notice (empty when none is told).
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("namePattern");
    QTest::addColumn<QString>("notice");
    // "Câmera" is a tile on the attach sheet. "Foto" and "Vídeo" are buttons reached through the
    // video input. Both photo rows expect a photo_<digits>.jpg name and the same notice.
    QTest::newRow("sheet photo as bytes") << "Câmera"
                                          << "photo"
                                          << "image"
                                          << "^photo_\\d+\\.jpg$"
                                          << "Enviando foto...";
    QTest::newRow("button photo as bytes") << "Foto"
                                           << "photo"
                                           << "image"
                                           << "^photo_\\d+\\.jpg$"
                                           << "Enviando foto...";
    QTest::newRow("button video from its file") << "Vídeo"
                                                << "video"
                                                << "video"
                                                << "^video_\\d+\\.mp4$"
                                                << "Enviando vídeo...";
    // captured "closed" leaves next at its default empty optional, so nothing is uploaded and no
    // notice is told.
    QTest::newRow("closed dialog sends nothing") << "Vídeo"
                                                 << "closed"
                                                 << ""
                                                 << ""
                                                 << "";
    // The two failure rows send nothing. The wording differs by entry point: the sheet tile says
    // it could not open the camera, the button says opening failed. Both end with the camera's own
    // message, "sem câmera".
    QTest::newRow("sheet camera failure") << "Câmera"
                                          << "failure"
                                          << ""
                                          << ""
                                          << "⚠️ Não foi possível abrir a câmera: sem câmera";
    QTest::newRow("button camera failure") << "Foto"
                                           << "failure"
                                           << ""
                                           << ""
                                           << "⚠️ Falha ao abrir câmera: sem câmera";
}

void TestComposerAttachments::camera()
{
    QFETCH(QString, source);
    QFETCH(QString, captured);
    QFETCH(QString, kind);
    QFETCH(QString, namePattern);
    QFETCH(QString, notice);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    ScriptedCamera camera;
    PlatformCameraService::Override scoped(camera);
    // The two captures have different sizes, 12,345 and 23,456 bytes, so attachment_size alone
    // shows which one was sent.
    const QByteArray jpeg(12345, 'j');
    const QByteArray mp4(23456, 'v');
    // The video file's own name starts with "zorp_". It does not match ^video_\d+\.mp4$, so the
    // row proves the client gives the upload a fresh name rather than reusing the file's.
    const QString videoPath = writeFile(stack.dir, QStringLiteral("zorp_video_1.mp4"), mp4);
    // A photo comes as bytes with no path. A video comes as a path with no bytes. The failure
    // outcome carries only the message shown at the end of the notice.
    if (captured == QLatin1String("photo"))
        camera.next = Outcome<std::optional<PlatformCameraResult>>::success(
            PlatformCameraResult {std::nullopt, jpeg, false});
    else if (captured == QLatin1String("video"))
        camera.next = Outcome<std::optional<PlatformCameraResult>>::success(
            PlatformCameraResult {videoPath, std::nullopt, true});
    else if (captured == QLatin1String("failure"))
        camera.next = Outcome<std::optional<PlatformCameraResult>>::failure(QStringLiteral("sem câmera"));

    // The sheet tile is found among AttachmentTiles. The two buttons are found among
    // QAbstractButtons after the video input has been clicked.
    if (source == QStringLiteral("Câmera")) {
        QTest::mouseClick(stack.bar->textInput()->attachButton(), Qt::LeftButton);
        QTest::mouseClick(findNamed<AttachmentTile>(&stack.window, source), Qt::LeftButton);
    } else {
        QTest::mouseClick(stack.bar->videoInput(), Qt::LeftButton);
        QTest::mouseClick(findNamed<QAbstractButton>(&stack.window, source), Qt::LeftButton);
    }
    QVERIFY(QTest::qWaitFor([&] { return camera.modes.size() == 1; }, 20000));
    // Only "Vídeo" asks for video mode. "Câmera" and "Foto" both ask for a photo.
    const ZorpCameraModeEnum asked
        = source == QStringLiteral("Vídeo") ? ZorpCameraModeEnum::video : ZorpCameraModeEnum::photo;
    QCOMPARE(toString(camera.modes.first()), toString(asked));
    // An empty kind covers the closed and failure rows. Here either no notice or exactly the
    // failure notice is expected, and no payload.
    if (kind.isEmpty()) {
        QVERIFY(stack.settle());
        QVERIFY(stack.sentPayloads().isEmpty());
        QCOMPARE(stack.notices(), notice.isEmpty() ? QStringList {} : QStringList {notice});
        return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !stack.sentPayloads().isEmpty(); }, 20000));
    const QJsonObject payload = stack.sentPayloads().last();
    QCOMPARE(payload.value(QLatin1String("kind")).toString(), kind);
    const QString name = payload.value(QLatin1String("attachment_name")).toString();
    // The name sent is printed if it fails the pattern.
    QVERIFY2(QRegularExpression(namePattern).match(name).hasMatch(), qPrintable(name));
    // For a video the stored file must be the mp4 bytes read from its path. For a photo it must be
    // the jpeg bytes handed over directly.
    const QByteArray expected = kind == QLatin1String("video") ? mp4 : jpeg;
    QCOMPARE(payload.value(QLatin1String("attachment_size")).toInteger(), expected.size());
    QCOMPARE(stack.server.files().file(stack.server.files().lastStoredName()), expected);
    QCOMPARE(stack.notices().first(), notice);
}

void TestComposerAttachments::refusedUploadIsTold()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // From now on every upload is answered with HTTP 500 and this body, which must reappear in the
    // notice.
    stack.server.files().setUploadStatus(500, "armazenamento indisponível");
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    picker.answerNext(writeFile(stack.dir, QStringLiteral("ata.pdf"), "%PDF-1.4"));
    // comingSoon gives a non-empty text even for an empty name.
    QVERIFY(!AttachmentPickerModal::comingSoon(QString()).isEmpty());
    AttachmentPickerModal::pickAndSend(&stack.cubit, &stack.window, MessageType::file);
    // The wait ends at the second notice, which is the failure. The first notice comes from
    // starting the send.
    QVERIFY(QTest::qWaitFor([&] { return stack.notices().size() == 2; }, 20000));
    // The failure text chains the fixed prefix, the HTTP status and the server's body, in that
    // order.
    QCOMPARE(stack.notices().last(),
             QStringLiteral("❌ Erro ao enviar arquivo: Upload falhou (HTTP 500): "
                            "armazenamento indisponível"));
    QVERIFY(stack.sentPayloads().isEmpty());
    // Kept with its error, for the user to send again or discard.
    QCOMPARE(UploadsInFlight::of(stack.cubit).all().size(), 1);
    QCOMPARE(UploadsInFlight::of(stack.cubit).all().first().stage, UploadsInFlight::Stage::failed);
}

// Watches every change of the uploads model during an 8 MiB send. It collects the percent shown,
// checks the "Enviando" notice never covers the progress row, saves one screenshot past 30 %, and
// finally checks that the row and list are gone.
void TestComposerAttachments::largeUploadShowsProgressUntilItEnds()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    const QByteArray big(8 * 1024 * 1024, 'z');
    const QString path = writeFile(stack.dir, QStringLiteral("apresentacao.mov"), big);
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    picker.answerNext(path);
    // One entry per change while a row is shown, in the order the changes arrived.
    QList<int> percents;
    QString screenshot;
    // Stays empty unless the notice was visible at some change. The final check compares it with
    // false, so it fails both when the notice overlapped and when it was never seen.
    std::optional<bool> noticeOverRow;
    UploadsInFlight &uploads = UploadsInFlight::of(stack.cubit);
    tulvane::TulvaneSnackbarHost *notices = tulvane::TulvaneOverlay::of(&stack.window).snackbars();
    // Runs inside each changed signal, before the event loop goes on, so every step of the model
    // is sampled.
    connect(&uploads, &UploadsInFlight::changed, this, [&] {
        UploadProgressList *list = stack.bar->uploadList();
        const QStringList rows = list->rowsShown();
        if (rows.isEmpty())
            return;
        // The text after the first '|' of the first shown row is read as its percent.
        percents << rows.first().section(QLatin1Char('|'), 1).toInt();
        // The row just made is laid out, and the notice has followed it, before either is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(notices, QEvent::MetaCall);
        // Checked at every step the notice is up: a slow run may see it leave before 30 %.
        if (notices->isVisible())
            noticeOverRow = noticeOverRow.value_or(false)
                || notices->geometry().intersects(
                    QRect(list->mapTo(&stack.window, QPoint(0, 0)), list->size()));
        // Taken once, at the first step that reaches 30 % or more.
        if (screenshot.isEmpty() && percents.last() >= 30)
            screenshot = ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_upload"));
    });
    AttachmentPickerModal::pickAndSend(&stack.cubit, &stack.window, MessageType::file);
    QVERIFY(QTest::qWaitFor([&] { return !stack.sentPayloads().isEmpty(); }, 120000));
    QVERIFY(!percents.isEmpty());
    // Percents may repeat but never go back, the last one is 100, and there are at least three, so
    // the bar moved in steps rather than jumping straight to the end.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
    QVERIFY2(percents.size() > 2, "the bar moved in steps");
    // The "Enviando …" notice stood above the progress row, not over it.
    QCOMPARE(noticeOverRow, std::optional<bool>(false));
    // Once the message is sent, the list shows no row and is itself hidden.
    QVERIFY(stack.bar->uploadList()->rowsShown().isEmpty());
    QVERIFY(!stack.bar->uploadList()->isVisible());
    QCOMPARE(stack.server.files().file(stack.server.files().lastStoredName()).size(), big.size());
}

void TestComposerAttachments::cancelledUploadSendsNothing_data()
{
    // Whether the ✕ is pressed with Return while focused, or clicked with the mouse.
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("a click on ✕") << false;
    QTest::newRow("Return on the focused ✕") << true;
}

void TestComposerAttachments::cancelledUploadSendsNothing()
{
    QFETCH(bool, keyboard);
    // Uploads pass through a gate the test controls. freezeAfter lets 1 MiB through and then holds
    // the rest, so the upload is still running when it is cancelled.
    ComposerStack stack(ComposerStack::Uploads::throughGate);
    QVERIFY(stack.signInAndOpen());
    stack.gate.freezeAfter(1024 * 1024);
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    pickLargeFile(stack, picker, QStringLiteral("gravacao.mov"));
    // Waits until the gate holds and exactly one upload row exists. Without the hold the ✕ could
    // be pressed after the upload had finished.
    QTRY_VERIFY_WITH_TIMEOUT(stack.gate.isHolding() && onlyRow(stack), 120000);

    auto *cancel = onlyRow(stack)->findChild<QAbstractButton *>(QStringLiteral("uploadCancel"));
    QVERIFY(cancel && cancel->isVisible());
    QCOMPARE(cancel->toolTip(), QStringLiteral("Cancelar envio"));
    // The ✕ must take tab focus, so the keyboard row is a path a user can actually reach.
    QVERIFY(cancel->focusPolicy() & Qt::TabFocus);
    if (keyboard) {
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    } else {
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    // Cancelling removes the upload from the model and its row from the list. Both are awaited,
    // each for up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(UploadsInFlight::of(stack.cubit).all().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stack.bar->uploadList()->rowsShown().isEmpty(), 20000);

    // What was held goes on now: the request was aborted, not left to finish, so nothing is stored for
    // it, nothing posted and no failure told.
    stack.gate.resume();
    // Exactly one connection through the gate was closed by the client, which is the aborted
    // request.
    QTRY_VERIFY_WITH_TIMEOUT(stack.gate.closedByClients() == 1, 60000);
    QVERIFY(stack.settle());
    QVERIFY(stack.sentPayloads().isEmpty());
    // No file was stored, no payload was posted, and no notice begins with ❌, the mark failure
    // notices carry.
    QVERIFY(stack.server.files().lastStoredName().isEmpty());
    for (const QString &notice : stack.notices())
        QVERIFY2(!notice.startsWith(QStringLiteral("❌")), qPrintable(notice));
}

void TestComposerAttachments::stallIsSaidWhileNoByteMoves()
{
    ComposerStack stack(ComposerStack::Uploads::throughGate);
    QVERIFY(stack.signInAndOpen());
    UploadsInFlight &uploads = UploadsInFlight::of(stack.cubit);
    // Set before the upload starts: after 500 ms without progress, the row shows the stall notice.
    uploads.setStallNotice(std::chrono::milliseconds(500));
    stack.gate.freezeAfter(1024 * 1024);
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    // What the row said at each change, with the bar's place.
    QList<std::pair<QString, int>> said;
    connect(&uploads, &UploadsInFlight::changed, this, [&] {
        if (UploadProgressRow *row = onlyRow(stack))
            said.append({row->statusText(), uploads.all().first().percent()});
    });
    const QByteArray content = pickLargeFile(stack, picker, QStringLiteral("video_ferias.mp4"));

    // Waits until the gate is holding and the row's status equals stallNotice(), proving the
    // notice appears while no byte moves.
    QTRY_VERIFY_WITH_TIMEOUT(stack.gate.isHolding() && onlyRow(stack)
                                 && onlyRow(stack)->statusText() == UploadProgressRow::stallNotice(),
                             120000);
    auto *cancel = onlyRow(stack)->findChild<QAbstractButton *>(QStringLiteral("uploadCancel"));
    QVERIFY(cancel && cancel->isVisible());
    ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_upload_stalled"));
    // Marks where the record stood at the stall and the percent reached then. Only the changes
    // after resuming are searched below.
    const qsizetype stalledAt = said.size();
    const int stalledPercent = said.last().second;

    stack.gate.resume();
    QTRY_VERIFY_WITH_TIMEOUT(stack.sentPayloads().size() == 1, 120000);
    // Once bytes moved again the row said nothing more of a stall, before it ended.
    QVERIFY(std::any_of(said.cbegin() + stalledAt, said.cend(), [&](const auto &step) {
        return step.first.isEmpty() && step.second > stalledPercent;
    }));
    QVERIFY(stack.settle());
    // After settling there is still exactly one payload, so resuming did not cause a second send.
    // The stored bytes are the whole pattern, and the model is empty.
    QCOMPARE(stack.sentPayloads().size(), 1);
    QCOMPARE(stack.server.files().file(stack.server.files().lastStoredName()), content);
    QVERIFY(uploads.all().isEmpty());
}

void TestComposerAttachments::failedUploadStaysToBeSentAgain_data()
{
    // fault selects how the upload fails: "500" from the server, "drop" for a cut connection,
    // "stall" for a frozen gate. failure is the text the row must show, and retry chooses which
    // button is pressed afterwards.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("retry");
    const QString refused = QStringLiteral("Upload falhou (HTTP 500): armazenamento indisponível");
    QTest::newRow("HTTP 500, sent again") << "500" << refused << true;
    QTest::newRow("dropped connection, sent again")
        << "drop" << QStringLiteral("Upload falhou: sem resposta do servidor") << true;
    // With the gate frozen and a 1.5 s stall deadline on the HTTP client, the client gives up by
    // itself. This row checks the wording of that failure.
    QTest::newRow("stall that ends in failure, sent again")
        << "stall" << QStringLiteral("Upload falhou: o envio parou de avançar e foi cancelado") << true;
    QTest::newRow("HTTP 500, discarded") << "500" << refused << false;
}

// Each fault leaves the upload failed, with its row showing the reason and offering retry and
// discard but not cancel. After the fault is lifted, a double press on either button must end with
// one send or none.
void TestComposerAttachments::failedUploadStaysToBeSentAgain()
{
    QFETCH(QString, fault);
    QFETCH(QString, failure);
    QFETCH(bool, retry);
    ComposerStack stack(ComposerStack::Uploads::throughGate);
    QVERIFY(stack.signInAndOpen());
    if (fault == QLatin1String("500")) {
        stack.server.files().setUploadStatus(500, "armazenamento indisponível");
    } else if (fault == QLatin1String("drop")) {
        // The connection through the gate is cut once 1 MiB has passed, so the server never
        // answers.
        stack.gate.cutAfter(1024 * 1024);
    } else {
        stack.gate.freezeAfter(1024 * 1024);
        stack.http->setUploadStallDeadline(std::chrono::milliseconds(1500));
    }
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    // The name has an accent, spaces and an emoji, and the payload must carry it unchanged.
    const QByteArray content = pickLargeFile(stack, picker, QStringLiteral("relatório final 📊.pdf"));

    // Waits for the first notice marked ❌. It must be the prefix followed by exactly the row's
    // failure text.
    QTRY_VERIFY_WITH_TIMEOUT(
        !stack.notices().isEmpty() && stack.notices().last().startsWith(QStringLiteral("❌")), 120000);
    QCOMPARE(stack.notices().last(), QStringLiteral("❌ Erro ao enviar arquivo: ") + failure);
    UploadProgressRow *row = onlyRow(stack);
    QVERIFY(row);
    QCOMPARE(row->statusText(), failure);
    QVERIFY(stack.bar->uploadList()->isVisible());
    auto *again = row->findChild<QAbstractButton *>(QStringLiteral("uploadRetry"));
    auto *discard = row->findChild<QAbstractButton *>(QStringLiteral("uploadDiscard"));
    QVERIFY(again && again->isVisible() && discard && discard->isVisible());
    QCOMPARE(again->text(), QStringLiteral("Tentar novamente"));
    // While failed, the row hides its cancel button and shows retry and discard.
    QVERIFY(!row->findChild<QAbstractButton *>(QStringLiteral("uploadCancel"))->isVisible());
    if (fault == QLatin1String("500"))
        ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_upload_failed"));
    // A failed upload posts nothing, even after settling.
    QVERIFY(stack.settle());
    QVERIFY(stack.sentPayloads().isEmpty());

    // The fault is gone; a hurried double press sends it once.
    stack.server.files().setUploadStatus(200);
    stack.gate.resume();
    stack.http->setUploadStallDeadline(std::chrono::seconds(60));
    QAbstractButton *press = retry ? again : discard;
    // Two clicks in a row. A retry must still produce exactly one payload, and a discard none.
    QTest::mouseClick(press, Qt::LeftButton);
    QTest::mouseClick(press, Qt::LeftButton);
    if (retry)
        QTRY_VERIFY_WITH_TIMEOUT(stack.sentPayloads().size() == 1, 120000);
    // Either press removes the upload from the model.
    QTRY_VERIFY_WITH_TIMEOUT(UploadsInFlight::of(stack.cubit).all().isEmpty(), 120000);
    QVERIFY(stack.settle());
    QCOMPARE(stack.sentPayloads().size(), retry ? 1 : 0);
    QVERIFY(stack.bar->uploadList()->rowsShown().isEmpty());
    if (!retry)
        return;
    // The single payload keeps the original name and size, and the server holds the full pattern
    // bytes.
    const QJsonObject payload = stack.sentPayloads().first();
    QCOMPARE(payload.value(QLatin1String("attachment_name")).toString(),
             QStringLiteral("relatório final 📊.pdf"));
    QCOMPARE(payload.value(QLatin1String("attachment_size")).toInteger(), content.size());
    QCOMPARE(stack.server.files().file(stack.server.files().lastStoredName()), content);
}

void TestComposerAttachments::endedUploadTakesItsNoticeAlong_data()
{
    QTest::addColumn<QString>("ending");
    // The notices still current or waiting in the snackbar host at the moment the send's task
    // finishes. A send that succeeds or is cancelled leaves none. A refused one leaves only its
    // failure, so the "Enviando" notice has already gone.
    QTest::addColumn<QStringList>("noticesAtTheEnd");
    QTest::newRow("sent") << "sent" << QStringList();
    QTest::newRow("refused, told at once")
        << "refused"
        << QStringList {QStringLiteral(
               "❌ Erro ao enviar arquivo: Upload falhou (HTTP 500): armazenamento indisponível")};
    QTest::newRow("cancelled") << "cancelled" << QStringList();
}

void TestComposerAttachments::endedUploadTakesItsNoticeAlong()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, noticesAtTheEnd);
    ComposerStack stack(ComposerStack::Uploads::throughGate);
    QVERIFY(stack.signInAndOpen());
    if (ending == QLatin1String("refused"))
        stack.server.files().setUploadStatus(500, "armazenamento indisponível");
    const bool cancelling = ending == QLatin1String("cancelled");
    // freezeAfter(0) holds from the first byte. Together with the 24 MiB file, this keeps the
    // cancel row's upload running until the ✕ is clicked. The other rows send an eight-byte PDF.
    if (cancelling)
        stack.gate.freezeAfter(0);
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    picker.answerNext(writeFile(stack.dir, QStringLiteral("contrato 📝.pdf"),
                                cancelling ? QByteArray(kLargeUpload, 'c') : QByteArray("%PDF-1.4")));
    // What the window says, on show and waiting, the moment the send ends.
    std::optional<QStringList> atTheEnd;
    // Guards the connection below, which is dropped when this object goes out of scope at the end
    // of the test.
    QObject context;
    // Runs the lambda once the pick-and-send task completes, and reads the snackbar host right
    // then, not after later events.
    QCoro::connect(
        AttachmentPickerModal::pickAndSend(&stack.cubit, &stack.window, MessageType::file), &context, [&] {
            tulvane::TulvaneSnackbarHost *host = tulvane::TulvaneOverlay::of(&stack.window).snackbars();
            // Set even when the host is empty, so the wait below ends and an empty list can be
            // compared.
            atTheEnd = QStringList();
            // The notice on show comes first, then the queued ones in the host's order.
            if (host->current())
                *atTheEnd << host->current()->text;
            for (const tulvane::TulvaneNotice &notice : host->pending())
                *atTheEnd << notice.text;
        });
    if (cancelling) {
        // The cancel row waits for its single upload row, then clicks that row's ✕.
        QTRY_VERIFY_WITH_TIMEOUT(onlyRow(stack), 20000);
        QTest::mouseClick(onlyRow(stack)->findChild<QAbstractButton *>(QStringLiteral("uploadCancel")),
                          Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(atTheEnd, 120000);
    QCOMPARE(*atTheEnd, noticesAtTheEnd);
}

void TestComposerAttachments::droppedFilesAndPastedImage()
{
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    QImage jpeg(8, 6, QImage::Format_RGB32);
    jpeg.fill(Qt::yellow);
    // Only foto.jpg holds real picture bytes. falsa.png has a picture name but plain text inside,
    // and the HEIC has no reader here. Both of those must go as files.
    const QString photo
        = writeFile(stack.dir, QStringLiteral("foto.jpg"), fakes::encodedPicture(jpeg, "JPEG"));
    const QString notes = writeFile(stack.dir, QStringLiteral("notas.txt"), "notas");
    // Pictures only by name: no reader here takes them.
    const QString heic = writeFile(stack.dir, QStringLiteral("IMG_0002.heic"), testsupport::heicPhoto());
    const QString fake = writeFile(stack.dir, QStringLiteral("falsa.png"), "png-bytes");
    // A folder dropped with the files must not be sent.
    QVERIFY(QDir(stack.dir.path()).mkdir(QStringLiteral("pasta")));
    auto *mime = new QMimeData;
    // Five URLs are dropped, but only the four files lead to payloads.
    mime->setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(heic),
                   QUrl::fromLocalFile(fake),
                   QUrl::fromLocalFile(stack.dir.filePath(QStringLiteral("pasta")))});
    const QPoint at = stack.bar->rect().center();
    // Enter and drop are sent straight to the bar at its centre. Entering must be accepted and
    // light the highlight, and dropping must clear it.
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stack.bar, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(stack.bar->isDragHighlighted());
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stack.bar, &drop);
    QVERIFY(!stack.bar->isDragHighlighted());
    // Four payloads, still four after settling, so the folder was skipped rather than merely slow.
    QVERIFY(QTest::qWaitFor([&] { return stack.sentPayloads().size() == 4; }, 20000));
    QVERIFY(stack.settle());
    QCOMPARE(stack.sentPayloads().size(), 4);
    // Each payload becomes "name:kind" and the list is sorted, so the comparison does not depend
    // on the order the uploads finished. The sort is case-sensitive: "IMG_0002.heic" comes before
    // "falsa.png" because 'I' sorts before 'f'.
    QStringList kinds;
    for (const QJsonObject &payload : stack.sentPayloads())
        kinds << payload.value(QLatin1String("attachment_name")).toString() + QLatin1Char(':')
                + payload.value(QLatin1String("kind")).toString();
    kinds.sort();
    QCOMPARE(kinds,
             (QStringList {QStringLiteral("IMG_0002.heic:file"), QStringLiteral("falsa.png:file"),
                           QStringLiteral("foto.jpg:image"), QStringLiteral("notas.txt:file")}));

    // A 6×4 picture is placed in the clipboard and pasted into the field with Ctrl+V.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);
    tulvane::TulvaneMessageEdit *field = stack.bar->textInput()->field();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return stack.sentPayloads().size() == 5; }, 20000));
    const QJsonObject pasted = stack.sentPayloads().last();
    QCOMPARE(pasted.value(QLatin1String("kind")).toString(), QStringLiteral("image"));
    // The pasted picture is named photo_<digits>.png. The stored bytes decode as PNG at 6×4, and
    // the field gains no text.
    QVERIFY(QRegularExpression(QStringLiteral("^photo_\\d+\\.png$"))
                .match(pasted.value(QLatin1String("attachment_name")).toString())
                .hasMatch());
    const QImage uploaded
        = QImage::fromData(stack.server.files().file(stack.server.files().lastStoredName()), "PNG");
    QCOMPARE(uploaded.size(), QSize(6, 4));
    QVERIFY(field->toPlainText().isEmpty());
}

void TestComposerAttachments::fileListsOnTheComposer_data()
{
    // how is drop or paste. where is the field, the bar's margin or the emoji button. folder swaps
    // the file for a folder. possible is the drag's offered actions and modifiers the keys held.
    // attached is whether one payload must result.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("possible");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("attached");

    // Shift is held in the "move asked" rows. When copy is also offered, the drop is still taken
    // and answered as a copy. When only move is offered, it is refused. The paste rows pass 0 for
    // possible, since no drag is made.
    const int copyOrMove = int(Qt::CopyAction | Qt::MoveAction);
    const int moveOnly = int(Qt::MoveAction);
    const int none = int(Qt::NoModifier);
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("dropped on the field") << "drop"
                                          << "field" << false << copyOrMove << none << true;
    QTest::newRow("dropped on the field, a move asked") << "drop"
                                                        << "field" << false << copyOrMove << shift << true;
    QTest::newRow("dropped on the margin, a move asked") << "drop"
                                                         << "margin" << false << copyOrMove << shift << true;
    QTest::newRow("dropped on the emoji button") << "drop"
                                                 << "emoji" << false << copyOrMove << none << true;
    QTest::newRow("move-only drag on the field") << "drop"
                                                 << "field" << false << moveOnly << shift << false;
    QTest::newRow("move-only drag on the margin") << "drop"
                                                  << "margin" << false << moveOnly << shift << false;
    QTest::newRow("folder dropped on the field") << "drop"
                                                 << "field" << true << copyOrMove << none << false;
    QTest::newRow("pasted into the field") << "paste"
                                           << "field" << false << 0 << none << true;
    QTest::newRow("folder pasted into the field") << "paste"
                                                  << "field" << true << 0 << none << false;
}

// A file manager's list of files, dropped or pasted anywhere on the composer, is attached as picked
// files are: the drag is answered as a copy (a move would have the file manager delete the user's
// file), one that offers only a move is refused, folders are not sent, and the field gets no text.
void TestComposerAttachments::fileListsOnTheComposer()
{
    QFETCH(QString, how);
    QFETCH(QString, where);
    QFETCH(bool, folder);
    QFETCH(int, possible);
    QFETCH(int, modifiers);
    QFETCH(bool, attached);
    ComposerStack stack;
    QVERIFY(stack.signInAndOpen());
    // The folder is always made. path is then swapped for a real file unless the row is about
    // folders.
    QString path = stack.dir.filePath(QStringLiteral("pasta"));
    QVERIFY(QDir(stack.dir.path()).mkdir(QStringLiteral("pasta")));
    if (!folder)
        path = writeFile(stack.dir, QStringLiteral("relatorio.pdf"), "%PDF-1.4 relatorio");
    tulvane::TulvaneMessageEdit *field = stack.bar->textInput()->field();
    // Text with the cursor at its end. It must read exactly the same at the end, whether anything
    // was attached or not.
    field->setPlainText(QStringLiteral("olá "));
    field->moveCursor(QTextCursor::End);

    if (how == QLatin1String("paste")) {
        // The clipboard holds both the file's URL list and that URL as text. The field must stay
        // unchanged, so the text must not be inserted.
        auto *mime = new QMimeData;
        mime->setUrls(ForeignDrag::localFiles({path}));
        mime->setText(QUrl::fromLocalFile(path).toString());
        QGuiApplication::clipboard()->setMimeData(mime);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        // The drag targets the field by default. The margin row aims at the bar itself, mid-width
        // and 2 px below its top.
        QWidget *over = field;
        std::optional<QPoint> at;
        if (where == QLatin1String("emoji")) {
            over = stack.bar->textInput()->emojiButton();
        } else if (where == QLatin1String("margin")) {
            over = stack.bar;
            at = QPoint(stack.bar->width() / 2, 2);
        }
        ForeignDrag drag(ForeignDrag::localFiles({path}), Qt::DropActions(possible),
                         Qt::KeyboardModifiers(modifiers));
        // Hovering must be accepted, and the bar highlighted, exactly when the row expects an
        // attachment.
        const ForeignDrag::Answer hovered = drag.hover(&stack.window, testsupport::inWindow(over, at));
        QCOMPARE(hovered.accepted, attached);
        QCOMPARE(stack.bar->isDragHighlighted(), attached);
        const ForeignDrag::Answer dropped = drag.drop(&stack.window, testsupport::inWindow(over, at));
        QCOMPARE(dropped.accepted, attached);
        // The answer given to the source is a copy whenever the drop is taken, and IgnoreAction
        // when it is refused. The highlight is cleared either way.
        QCOMPARE(dropped.action, attached ? Qt::CopyAction : Qt::IgnoreAction);
        QVERIFY(!stack.bar->isDragHighlighted());
    }
    // An accepted row must send the PDF under its own name.
    if (attached) {
        QVERIFY(QTest::qWaitFor([&] { return !stack.sentPayloads().isEmpty(); }, 20000));
        QCOMPARE(stack.sentPayloads().last().value(QLatin1String("attachment_name")).toString(),
                 QStringLiteral("relatorio.pdf"));
    }
    QVERIFY(stack.settle());
    // At most one payload after settling. The dropped or pasted file still exists on disk
    // afterwards.
    QCOMPARE(stack.sentPayloads().size(), attached ? 1 : 0);
    QCOMPARE(field->toPlainText(), QStringLiteral("olá "));
    QVERIFY(QFileInfo::exists(path));
}

void TestComposerAttachments::sheetScreenshots()
{
    ComposerStack stack;
    // The window is sized before signing in, so both screenshots are taken at 900×520.
    stack.window.resize(900, 520);
    QVERIFY(stack.signInAndOpen());
    QTest::mouseClick(stack.bar->textInput()->attachButton(), Qt::LeftButton);
    // A 50 ms wait lets the sheet show before it is captured.
    QTest::qWait(50);
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_attach_sheet")).isEmpty());
    // Escape, sent to whatever has focus, closes the sheet. The focus then returns to the message
    // field before the camera sheet is opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !layerOpen(stack); }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return stack.bar->textInput()->field()->hasFocus(); }, 20000));
    QTest::mouseClick(stack.bar->videoInput(), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(&stack.window, QStringLiteral("composer_camera_sheet")).isEmpty());
}

// Creates the application object and runs every test slot in order. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestComposerAttachments)
#include "tst_composer_attachments.moc"
