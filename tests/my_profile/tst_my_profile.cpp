// Guards the own profile: the crop renders exactly the framed square (upright, zoom and pan within
// bounds), only decodable pictures reach it, a new photo needs a completed profile, is uploaded as
// the avatar and announced to the others even after the dialog closed, and the profile form's CPF
// check, conflict view and skip flag.
#include "app_scope.h"
#include "core/app_paths.h"
#include "core/diagnostic_log_sink.h"
#include "core/ordered_json.h"
#include "core/platform/file_picker.h"
#include "fakes/demo_seed.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_chat_files.h"
#include "fakes/task_wait.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/avatar_widget.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channel_top_bar_model.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/settings/avatar_crop_canvas.h"
#include "features/chat/presentation/widgets/settings/avatar_crop_geometry.h"
#include "features/chat/presentation/widgets/settings/avatar_crop_view.h"
#include "features/chat/presentation/widgets/settings/complete_profile_dialog.h"
#include "features/chat/presentation/widgets/settings/my_profile_dialog.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "support/demo_client.h"
#include "support/fake_file_picker.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/window_stretch.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_text_field.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

using namespace vesk;
using vesk::testsupport::FakeFilePicker;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::StretchTicks;
using vesk::testsupport::WindowStretch;

namespace {

// Pure primaries, so that `near`, with its 40-per-channel tolerance, can still tell the quadrants
// apart after scaling, smoothing or JPEG coding has blurred their edges.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

// Four quadrants in a 40 px black frame: at 1.3 about the centre the frame is cut off entirely.
QImage fourColours(int width = 360, int height = 360)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Only the inner area is painted; the 40 px border stays black. Worked for the default 360:
    // the frame ends at 40 and 320, and a view centred at scale 1.3 sees 360 / 1.3 ≈ 277 px, from
    // about 41.5 to 318.5, which lies wholly inside the coloured part.
    for (int y = 40; y < height - 40; ++y) {
        for (int x = 40; x < width - 40; ++x) {
            // The quadrants split at the integer half, so for 360 the columns 0 to 179 count as
            // left and 180 upwards as right; rows split the same way.
            const bool left = x < width / 2;
            const bool top = y < height / 2;
            QColor colour = top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow);
            image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

// Each channel must lie within 39 of the expected one, and alpha must be above 200, so a
// transparent band pixel never counts as a match even when its RGB values happen to be close.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40
        && a.alpha() > 200;
}

// A JPEG whose EXIF orientation (6) says "turn 90° clockwise to show".
QByteArray rotatedJpeg(const QImage &stored)
{
    // The picture itself is plain JPEG coding at quality 95; the orientation comes only from the
    // segment spliced in below, not from `stored`.
    QByteArray jpeg = fakes::encodedPicture(stored, "JPEG", 95);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08", 8)
        + QByteArray("\0\x01", 2) + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12)
        + QByteArray("\0\0\0\0", 4);
    // The segment's two length bytes count themselves as well as the payload, hence the + 2. The
    // payload here is 6 + 8 + 2 + 12 + 4 = 32 bytes, so the length is 34, written high byte first
    // as 0x00 and then 0x22.
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(exif.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    // The new segment goes right after the file's first two bytes, so it comes before every
    // segment the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Returns an empty path when the file cannot be opened, so a later read of that path fails. An
// existing file of the same name is truncated and overwritten.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return file.fileName();
}

// The form's answer, kept where the test reads it.
QCoro::Task<void> showForm(AppScope *scope, QWidget *window, bool *saved, bool *done)
{
    *saved = co_await CompleteProfileDialog::show(*scope, window, false);
    *done = true;
}

// Null when the harness's root screen is not a `ZorpMainView`.
ZorpMainView *mainView(MainWindowHarness &harness)
{
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

// Follows the user's own route: a click on the rail badge opens its menu, and the entry is found
// by its object name and must also carry the expected label. The menu is closed before the entry
// is triggered. Null comes back when any step fails, including a dialog that does not appear
// within the default qWaitFor timeout of five seconds.
MyProfileDialog *openProfile(MainWindowHarness &harness)
{
    UserProfileBadge *badge = mainView(harness)->rail()->profileBadge();
    QTest::mouseClick(badge, Qt::LeftButton);
    QMenu *menu = badge->openMenu();
    if (!menu)
        return nullptr;
    auto *entry = menu->findChild<QAction *>(QStringLiteral("my_profile"));
    if (!entry || entry->text() != QStringLiteral("Meu perfil"))
        return nullptr;
    menu->close();
    entry->trigger();
    MyProfileDialog *dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (dialog = harness.window().findChild<MyProfileDialog *>()) != nullptr; }))
        return nullptr;
    return dialog;
}

// Ana with her profile complete, not yet signed in, and the file picker answering `path` to the first
// pick.
struct AnaPickingAPhoto
{
    // Queues the answer to the first pick and marks the account's person for `u-ana` as complete,
    // both before the harness starts, so the profile-completion form is never shown on the way to
    // the crop.
    explicit AnaPickingAPhoto(const QString &path)
    {
        picker.answerNext(path);
        harness.service.account().setPerson(QStringLiteral("u-ana"), QStringLiteral("person-ana"),
                                            QStringLiteral("11122233344"), true);
    }

    // Members are built in declaration order and destroyed in reverse: the picker exists before
    // the override that installs it, and the override is in place before the harness is built and
    // until after the harness is gone.
    FakeFilePicker picker;
    FilePicker::Override scoped {picker};
    MainWindowHarness harness;
};

tulvane::TulvaneOverlay &overlay(MainWindowHarness &harness)
{
    return tulvane::TulvaneOverlay::of(&harness.window());
}

// An empty string when no snackbar is showing, so a comparison fails cleanly instead of
// dereferencing nothing.
QString currentNotice(MainWindowHarness &harness)
{
    const auto &current = overlay(harness).snackbars()->current();
    return current ? current->text : QString();
}

// Waits until the overlay's topmost layer holds a `CompleteProfileDialog` as its content; a layer
// holding anything else keeps the wait going. Null after the timeout.
CompleteProfileDialog *openForm(MainWindowHarness &harness)
{
    CompleteProfileDialog *form = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        auto *top = overlay(harness).topLayer();
        form = top ? qobject_cast<CompleteProfileDialog *>(top->content()) : nullptr;
        return form != nullptr;
    });
    return shown ? form : nullptr;
}

// Texts are set directly, without key events, so nothing in the form is checked until it is saved.
void fillForm(CompleteProfileDialog *form, const QString &first, const QString &sur, const QString &cpf)
{
    form->firstNameField()->lineEdit()->setText(first);
    form->surNameField()->lineEdit()->setText(sur);
    form->cpfField()->lineEdit()->setText(cpf);
}

// A photo whose colour shows nowhere else on the screens.
const QColor kPhoto(214, 0, 214);

// 240 x 240 of one colour, so any part of the photo shown in a round avatar is that colour.
QImage solidPhoto()
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(kPhoto);
    return image;
}

// The part `rect` of `widget` as the screen shows it now, not a fresh paint: a change that nothing
// repainted still shows the old picture here.
QImage onScreen(QWidget *widget, const QRect &rect)
{
    // The rectangle is mapped into the top-level window's coordinates and grabbed from the screen
    // itself, so the window must be shown and exposed. The grab is converted to RGB32 so that
    // pixel reads are uniform.
    const QPoint at = widget->mapTo(widget->window(), rect.topLeft());
    return widget->window()
        ->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the round picture inscribed in `rect` of `widget` shows the photo on screen: most of the
// circle (78 % of the square, less its border and presence dot) in the photo's colour.
bool photoOnScreen(QWidget *widget, const QRect &rect)
{
    // Counts the pixels near the photo colour over the whole square, corners included.
    const QImage shown = onScreen(widget, rect);
    int hits = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            hits += near(shown.pixelColor(x, y), kPhoto) ? 1 : 0;
    }
    // Passes when more than two fifths of the square match: for the badge's 44 x 44 = 1936 pixels
    // that takes at least 775. An inscribed circle covers about 78.5 % of its square, which leaves
    // room for the border and the dot. A null grab always fails.
    return !shown.isNull() && hits * 5 > shown.width() * shown.height() * 2;
}

// Where an avatar lies in the widget that draws it.
struct DrawnAvatar
{
    // Null when the avatar was not found. `photoOnScreen(const DrawnAvatar &)` then answers false,
    // and the loop in `newPhotoIsEveryFaceAtOnce` fails on it.
    QWidget *viewport = nullptr;
    QRect rect;
};

// A message's sender avatar in the viewport of the open conversation's chat list.
DrawnAvatar messageAvatar(MainWindowHarness &harness, const QString &messageId)
{
    // The open conversation's list is found by its object name; without it, or without the message
    // in the filtered model, an empty `DrawnAvatar` comes back.
    auto *list
        = mainView(harness)->channelArea()->findChild<ChannelMessageList *>(QStringLiteral("bodyList0"));
    if (!list)
        return {};
    const int row = list->filtered()->rowOf(messageId);
    if (row < 0)
        return {};
    MessageListView *view = list->view();
    const QRect avatar = view->layoutFor(row).avatar;
    // The layout's avatar rectangle is relative to its row, so it is shifted by the row's origin
    // in the viewport before the screen is read there.
    return {view->viewport(), avatar.translated(view->toViewport(row, QPoint(0, 0)))};
}

// A member's avatar in the viewport of the sidebar's list.
DrawnAvatar memberAvatar(MainWindowHarness &harness, const QString &username)
{
    ChannelsSidebar *sidebar = mainView(harness)->sidebar();
    // Sidebar rows are keyed by "member:" plus the username; an unknown member gives -1 and an
    // empty result.
    const int row = sidebar->model()->indexOfKey(QStringLiteral("member:") + username);
    if (row < 0)
        return {};
    // The row is laid out again from its model entry and its current rectangle in the list, so the
    // avatar position matches what the list draws now.
    return {sidebar->list()->viewport(),
            layoutSidebarRow(*sidebar->model()->rowAt(row), sidebar->list()->rowRect(row)).avatar};
}

bool photoOnScreen(const DrawnAvatar &avatar)
{
    return avatar.viewport && photoOnScreen(avatar.viewport, avatar.rect);
}

// Opens "engenharia" of the company, where Ana wrote to Fábio, and waits for it to settle.
bool openEngineering(MainWindowHarness &harness)
{
    harness.chat().selectWorkspace(QString::fromLatin1(fakes::DemoSeed::kCompanyId));
    harness.chat().selectChannel(fakes::DemoSeed::engenhariaId());
    // All three waits must succeed: the history loaded, four members listed, and the window at
    // rest. Only then are avatar positions stable enough to read from the screen.
    return harness.waitForHistory() && harness.waitForMembers(4) && harness.waitAtRest();
}

// The upload requests the chat server received, as form parts.
QList<fakes::FormPart> lastUploadParts(MainWindowHarness &harness)
{
    // Only the most recent upload is parsed. Its content-type header is passed along with the body
    // to split the multipart form. With no upload at all the list is empty.
    const auto uploads = harness.service.chat().http().requestsTo(QStringLiteral("/api/upload"));
    if (uploads.isEmpty())
        return {};
    return fakes::FakeChatFiles::parseForm(uploads.last().header("content-type"), uploads.last().body);
}

// Returns the first part with that name decoded as UTF-8, or an empty string when none has it.
QString partValue(const QList<fakes::FormPart> &parts, const QString &name)
{
    for (const auto &part : parts) {
        if (part.name == name)
            return QString::fromUtf8(part.data);
    }
    return {};
}

} // namespace

// QTest runs the private slots in the order they are declared here, and each `_data` slot supplies
// the rows for the test of the same name without that suffix.
class MyProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cropUntouched();
    void cropDragThenSlider();
    void cropWheelZoomKeepsSlider();
    void cropNonSquareKeepsBands();
    void cropUntouchedIsAllPicture_data();
    void cropUntouchedIsAllPicture();
    void cropPanBound();
    void exifRotatedJpegIsUpright();

    void pickedFiles_data();
    void pickedFiles();
    void largePictureIsReadBesideTheWindow_data();
    void largePictureIsReadBesideTheWindow();
    void incompleteProfileAsksTheFormFirst();
    void confirmedPhotoIsUploadedAndAnnounced();
    void refusedUploadKeepsTheCrop();
    void closedMidUploadStillAnnounces();
    void newPhotoIsEveryFaceAtOnce_data();
    void newPhotoIsEveryFaceAtOnce();
    void diagnosticLog_data();
    void diagnosticLog();

    void formChecks_data();
    void formChecks();
    void conflictView();
    void serverErrorKeepsTheForm();
    void skippablePrompt();
};

void MyProfileTest::cropUntouched()
{
    // The rendering is checked directly, without a view, at the scale the view opens with, and
    // always comes out 512 px square.
    const QImage out
        = avatar_crop::renderCrop(fourColours(), avatar_crop::centredAt(avatar_crop::kStartScale));
    QCOMPARE(out.size(), QSize(512, 512));
    // The frame is gone at 1.3: the corners show the quadrants, which meet at the centre.
    QVERIFY(near(out.pixelColor(2, 2), kRed));
    QVERIFY(near(out.pixelColor(509, 2), kGreen));
    QVERIFY(near(out.pixelColor(2, 509), kBlue));
    QVERIFY(near(out.pixelColor(509, 509), kYellow));
    // The quadrants meet at the output's middle, 256: 250 lies in the top-left quadrant and 262 in
    // the bottom-right one.
    QVERIFY(near(out.pixelColor(250, 250), kRed));
    QVERIFY(near(out.pixelColor(262, 262), kYellow));
    // At 1 the frame shows: the scale really is 1.3.
    QVERIFY(near(avatar_crop::renderCrop(fourColours(), QTransform()).pixelColor(10, 10), QColor(0, 0, 0)));

    // Confirming the view untouched gives the same square; the outline is not in it.
    AvatarCropView view(fourColours());
    QByteArray confirmed;
    connect(&view, &AvatarCropView::confirmed, &view, [&](const QByteArray &png) { confirmed = png; });
    view.confirm();
    QImage decoded;
    QVERIFY(decoded.loadFromData(confirmed, "PNG"));
    // The decoded PNG is converted to premultiplied ARGB so that it is compared with `out` in one
    // pixel format, pixel for pixel.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), out);
}

void MyProfileTest::cropDragThenSlider()
{
    AvatarCropView view(fourColours());
    view.show();
    AvatarCropCanvas *canvas = view.canvas();
    // A drag of (20, 10) from the centre of the 360 px canvas.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(180, 180));
    QTest::mouseMove(canvas, QPoint(200, 190));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 190));
    QVERIFY(canvas->transformation() != avatar_crop::centredAt(1.3));
    // The slider re-centres at its own value: the drag is lost.
    view.setSliderScale(2);
    QCOMPARE(canvas->transformation(), avatar_crop::centredAt(2));
}

void MyProfileTest::cropWheelZoomKeepsSlider()
{
    AvatarCropView view(fourColours());
    view.show();
    AvatarCropCanvas *canvas = view.canvas();
    const QPointF pointer(90, 90);
    // The picture point under the pointer before the zoom, in picture coordinates, found through
    // the inverse transform.
    const QPointF before = canvas->transformation().inverted().map(pointer);
    // An angle delta of 120 is one standard wheel notch upwards, which zooms in.
    QWheelEvent wheel(pointer, canvas->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    QVERIFY(canvas->transformation().m11() > 1.3);
    // Zoomed about the pointer: the picture's point under it stays there.
    QVERIFY(QLineF(canvas->transformation().inverted().map(pointer), before).length() < 0.01);
    // Zooming by wheel leaves the slider at its opening value.
    QCOMPARE(view.sliderScale(), 1.3);
    // Zoom stays within 1 to 4.
    for (int i = 0; i < 30; ++i) {
        QWheelEvent more(pointer, canvas->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &more);
    }
    QCOMPARE(canvas->transformation().m11(), 4.0);
    // Moving the slider applies its own value from the centre.
    view.setSliderScale(1.5);
    QCOMPARE(canvas->transformation(), avatar_crop::centredAt(1.5));
}

void MyProfileTest::cropNonSquareKeepsBands()
{
    // 720 x 360 is laid out 360 x 180: bands of 90 px above and below at scale 1.
    const QImage out = avatar_crop::renderCrop(fourColours(720, 360), avatar_crop::centredAt(1));
    // In the 512 px output the 90 px bands become 90 × 512 / 360 = 128 px, so rows below 128 and
    // from 384 on are transparent, which covers both 20 and 500.
    QCOMPARE(out.pixelColor(256, 20).alpha(), 0);
    QCOMPARE(out.pixelColor(256, 500).alpha(), 0);
    QVERIFY(out.pixelColor(256, 256).alpha() == 255);
    // A picture smaller than the square is never enlarged.
    QCOMPARE(avatar_crop::fittedRect(QSizeF(100, 50)), QRectF(130, 155, 100, 50));
}

void MyProfileTest::cropUntouchedIsAllPicture_data()
{
    // `scale` is the slider value the view is expected to open at. Each one covers the square with
    // the laid-out picture, and none is below 1.3: 720 x 360 is laid out 360 x 180, and 360 / 180
    // = 2; 1920 x 1080 becomes 360 x 202.5, and 360 / 202.5 ≈ 1.78; 900 x 1200 becomes 270 x 360,
    // and 360 / 270 ≈ 1.333, listed as 1.34; 200 x 150 is not enlarged, and 360 / 150 = 2.4.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("square") << QSize(800, 800) << 1.3;
    QTest::newRow("wide, 2:1") << QSize(720, 360) << 2.0;
    QTest::newRow("camera, 16:9") << QSize(1920, 1080) << 1.78;
    QTest::newRow("tall, 3:4") << QSize(900, 1200) << 1.34;
    QTest::newRow("small") << QSize(200, 150) << 2.4;
}

// A photo confirmed as it opens has no band on any edge, whatever its shape, and the slider shows the
// scale it opened at.
void MyProfileTest::cropUntouchedIsAllPicture()
{
    QFETCH(QSize, picture);
    QFETCH(qreal, scale);
    AvatarCropView view(fourColours(picture.width(), picture.height()));
    QByteArray confirmed;
    connect(&view, &AvatarCropView::confirmed, &view, [&](const QByteArray &png) { confirmed = png; });
    view.confirm();
    QImage out;
    QVERIFY(out.loadFromData(confirmed, "PNG"));
    QCOMPARE(out.size(), QSize(512, 512));
    // Every pixel of the four outer rows and columns must be almost opaque, so that no transparent
    // band shows on any edge.
    for (int i = 0; i < 512; ++i) {
        for (const QPoint &edge : {QPoint(i, 0), QPoint(i, 511), QPoint(0, i), QPoint(511, i)})
            QVERIFY2(out.pixelColor(edge).alpha() > 250,
                     qPrintable(QStringLiteral("band at %1,%2: alpha %3")
                                    .arg(edge.x())
                                    .arg(edge.y())
                                    .arg(out.pixelColor(edge).alpha())));
    }
    QCOMPARE(view.sliderScale(), scale);
    // The rendered crop is saved as an artifact; an empty returned path fails the test.
    QVERIFY(!ScreenArtifacts::savePicture(
                 QPixmap::fromImage(out),
                 QStringLiteral("avatar_crop_untouched_%1x%2").arg(picture.width()).arg(picture.height()))
                 .isEmpty());
}

void MyProfileTest::cropPanBound()
{
    AvatarCropView view(fourColours());
    view.show();
    AvatarCropCanvas *canvas = view.canvas();
    // Dragging far right and down: the box's left and top edges stop at the square's.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(canvas, QPoint(350, 350));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(350, 350));
    QCOMPARE(canvas->transformation().dx(), 0.0);
    QCOMPARE(canvas->transformation().dy(), 0.0);
    // And the other way: the right and bottom edges stop at the square's.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(350, 350));
    QTest::mouseMove(canvas, QPoint(5, 5));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(5, 5));
    // The opposite limit is the square's size minus the scaled picture's: 360 − 468 = −108.
    QCOMPARE(canvas->transformation().dx(), 360 - 360 * 1.3);
    QCOMPARE(canvas->transformation().dy(), 360 - 360 * 1.3);
    // At scale 1 the box is the square: nothing moves.
    view.setSliderScale(1);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(200, 150));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(canvas->transformation(), QTransform());
}

void MyProfileTest::exifRotatedJpegIsUpright()
{
    // Stored 200 x 100, left red and right blue; shown turned clockwise: 100 x 200, red on top.
    QImage stored(200, 100, QImage::Format_RGB32);
    // The left half, columns 0 to 99, is red and the rest blue.
    stored.fill(kBlue);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            stored.setPixelColor(x, y, kRed);
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("phone.jpg"), rotatedJpeg(stored));
    const QImage picture = avatar_crop::readPicture(path);
    // Read with its orientation applied, the picture is 100 wide and 200 tall, with the red half
    // now on top.
    QCOMPARE(picture.size(), QSize(100, 200));
    QVERIFY(near(picture.pixelColor(50, 20), kRed));
    QVERIFY(near(picture.pixelColor(50, 180), kBlue));
}

void MyProfileTest::pickedFiles_data()
{
    // `picture` says whether the file holds a decodable image, `accepted` whether the crop should
    // open. A decodable image with the wrong extension is refused, and so is an undecodable one
    // with an image extension.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("capital .PNG") << "FOTO.PNG" << true << true;
    QTest::newRow(".txt") << "notas.txt" << false << false;
    QTest::newRow(".heic Qt cannot read") << "iphone.heic" << false << false;
    QTest::newRow("a picture named .txt") << "foto.txt" << true << false;
}

void MyProfileTest::pickedFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // Files that are not pictures get a fixed text body that no image reader decodes.
    const QString path = writeFile(dir, name,
                                   picture ? fakes::encodedPicture(fourColours())
                                           : QByteArray("ftypheic not decodable here"));
    AnaPickingAPhoto picking(path);
    MainWindowHarness &harness = picking.harness;
    QVERIFY(harness.start());
    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    // The picker must have been asked exactly once, with the image filter.
    QCOMPARE(picking.picker.requests(), QList<FilePicker::Filter> {FilePicker::Filter::Images});
    if (accepted) {
        QTRY_VERIFY(dialog->cropView());
        QCOMPARE(*dialog->cropSource(), path);
        // With the crop open the dialog is 440 px wide.
        QCOMPARE(dialog->width(), 440);
        return;
    }
    QTRY_COMPARE(currentNotice(harness), QStringLiteral("⚠️ Isso não parece uma imagem."));
    QVERIFY(!dialog->cropView());
    // The refusal shows as a failure notice, and no crop view is created.
    QCOMPARE(overlay(harness).snackbars()->current()->kind, tulvane::TulvaneNotice::Kind::Failure);
}

void MyProfileTest::largePictureIsReadBesideTheWindow_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("read, then framed") << false;
    QTest::newRow("dialog closed while it reads") << true;
}

// A 6 000 × 6 000 PNG picked as the photo is read beside the window: from the click on, the window's
// timer keeps firing and the button says the photo is being opened; then the crop shows the picture, or,
// when the dialog was closed meanwhile, nothing comes of it.
void MyProfileTest::largePictureIsReadBesideTheWindow()
{
    QFETCH(bool, closedMeanwhile);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("grande.png"), fakes::largePng());
    AnaPickingAPhoto picking(path);
    MainWindowHarness &harness = picking.harness;
    QVERIFY(harness.start());
    QPointer<MyProfileDialog> dialog = openProfile(harness);
    QVERIFY(dialog);
    tulvane::TulvaneBusyButton *pick = dialog->pickButton();
    // True only while the button is busy and shows the opening text.
    const auto saysOpening
        = [pick] { return pick->isBusy() && pick->text() == QStringLiteral("Abrindo a foto..."); };
    WindowStretch stretch;
    bool saidOpening = false;
    // Runs on each tick: it records whether the button was ever seen saying it is opening, and
    // ends the measurement once the dialog is gone or shows the crop.
    const StretchTicks ticks(stretch, [&] {
        saidOpening = saidOpening || saysOpening();
        if (!dialog || dialog->cropView())
            stretch.end();
    });
    QTest::mouseClick(pick, Qt::LeftButton);
    if (closedMeanwhile) {
        // Reading the large file can take long, so the waits allow a minute instead of the
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(saidOpening, 60000);
        QVERIFY(!dialog->cropView());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 60000);
        // Waits until every task of the global thread pool has ended, then lets queued events run
        // for 100 ms, so that a late result of the read would have had its chance to show a crop,
        // a notice or the form.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QVERIFY(!harness.window().findChild<MyProfileDialog *>());
        QVERIFY(!harness.window().findChild<AvatarCropView *>());
        QVERIFY(currentNotice(harness) != QStringLiteral("⚠️ Isso não parece uma imagem."));
        QVERIFY(!harness.window().findChild<CompleteProfileDialog *>());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog->cropView(), 60000);
    if (!stretch.over)
        stretch.end();
    // At least five ticks must have fired while the picture was read, and the window must have
    // answered; the figures are printed when this fails.
    QVERIFY2(stretch.ticks >= 5 && stretch.windowAnswered(), qPrintable(stretch.figures()));
    QVERIFY(saidOpening);
    QVERIFY(!pick->isBusy());
    QCOMPARE(pick->text(), QStringLiteral("📁  Escolher da galeria"));
    QCOMPARE(*dialog->cropSource(), path);
    // Read at most 4096 px on a side, its gradients all there.
    AvatarCropCanvas *canvas = dialog->cropView()->canvas();
    // The 6 000 px picture is read at 4096 px on a side, as its square shape keeps both sides
    // equal.
    QCOMPARE(canvas->picture().size(), QSize(4096, 4096));
    QVERIFY(harness.waitAtRest());
    const QImage shown = canvas->grab().toImage();
    QSet<QRgb> colours;
    // A 40 x 40 grid with a 4 px step from 100 to 256; with more than 100 distinct colours among
    // these 1600 samples, the gradients were kept rather than flattened.
    for (int y = 100; y < 260; y += 4) {
        for (int x = 100; x < 260; x += 4)
            colours.insert(shown.pixel(x, y));
    }
    QVERIFY2(colours.size() > 100, qPrintable(QString::number(colours.size())));
}

void MyProfileTest::incompleteProfileAsksTheFormFirst()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("foto.png"), fakes::encodedPicture(fourColours()));
    // No person is set up here, so the profile is incomplete and picking a photo must bring up the
    // form first.
    FakeFilePicker picker;
    FilePicker::Override scoped(picker);
    MainWindowHarness harness;
    QVERIFY(harness.start());
    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("profile_view")).size() > 0);

    // Cancelling the form leaves the profile view.
    picker.answerNext(path);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    CompleteProfileDialog *form = openForm(harness);
    QVERIFY(form);
    // In this form the dismiss button reads "Cancelar"; the form shown at start-up reads "Agora
    // não" instead (see `skippablePrompt`).
    QCOMPARE(form->dismissButton()->text(), QStringLiteral("Cancelar"));
    QTest::mouseClick(form->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(!harness.window().findChild<CompleteProfileDialog *>());
    QVERIFY(!dialog->cropView());

    // Saving it goes on into the crop view.
    picker.answerNext(path);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    form = openForm(harness);
    QVERIFY(form);
    fillForm(form, QStringLiteral("Ana"), QStringLiteral("Ribeiro"), QStringLiteral("390.533.447-05"));
    // Return in the CPF field submits the form just as the save button does.
    QTest::keyClick(form->cpfField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(dialog->cropView());
    // After saving, the session carries a person id.
    QVERIFY(harness.scope().authCubit().state().session->personId);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("profile_crop")).size() > 0);
}

void MyProfileTest::confirmedPhotoIsUploadedAndAnnounced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.jpg"));
    QVERIFY(fourColours().save(path, "JPEG"));
    AnaPickingAPhoto picking(path);
    MainWindowHarness &harness = picking.harness;
    QVERIFY(harness.start());
    // Bruno, signed in elsewhere, sees Ana's new photo in his member list.
    testing::DemoClient bruno(harness.service.chat().baseUrl(), harness.service.account().baseUrl());
    QVERIFY(bruno.signIn(QStringLiteral("bruno@vesk.local")));
    bruno.cubit.selectWorkspace(QString::fromLatin1(fakes::DemoSeed::kCompanyId));
    QVERIFY(QTest::qWaitFor([&] { return !bruno.state().members.isEmpty(); }, 5000));

    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog->cropView());
    QTest::mouseClick(dialog->cropView()->confirmButton(), Qt::LeftButton);
    // The upload starts as soon as the crop is confirmed; the flag is already set when the click
    // returns.
    QVERIFY(dialog->isUploading());
    QTRY_VERIFY(!dialog->isUploading());

    // The last upload must carry the part `purpose` with the value "avatar".
    QCOMPARE(partValue(lastUploadParts(harness), QStringLiteral("purpose")), QStringLiteral("avatar"));
    const QString url = harness.scope().authCubit().state().session->avatarUrl.value_or(QString());
    QVERIFY(url.contains(QStringLiteral("/uploads/")));
    // The session's URL, the account service's stored URL and the profile view's photo must all be
    // the same URL.
    QCOMPARE(harness.service.account().user(QStringLiteral("u-ana"))->avatarUrl, url);
    QCOMPARE(currentNotice(harness), QStringLiteral("📸 Foto atualizada!"));
    // Back in the profile view, with the new photo; the JPEG stays in the temporary folder.
    QVERIFY(!dialog->cropView());
    QCOMPARE(dialog->avatar()->look().photoUrl, url);
    // Exactly one `avatar_changed` envelope must reach the chat server, and its payload must carry
    // the new URL.
    QTRY_COMPARE(harness.service.chat().receivedOfType(QStringLiteral("avatar_changed")).size(), 1);
    const auto announced = harness.service.chat().receivedOfType(QStringLiteral("avatar_changed"));
    QCOMPARE(announced.first()
                 .value(QStringLiteral("payload"))
                 .toObject()
                 .value(QStringLiteral("avatar_url"))
                 .toString(),
             url);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const auto &member : bruno.state().members) {
                if (member.email == QLatin1String("ana@vesk.local"))
                    return member.avatarUrl == url;
            }
            return false;
        },
        5000));
    // The written JPEG is left in the app's temporary folder under the name pattern
    // `avatar_*.jpg`.
    const QStringList jpegs = QDir(AppPaths::tempDir()).entryList({QStringLiteral("avatar_*.jpg")});
    QVERIFY(!jpegs.isEmpty());
}

void MyProfileTest::refusedUploadKeepsTheCrop()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("foto.png"), fakes::encodedPicture(fourColours()));
    AnaPickingAPhoto picking(path);
    MainWindowHarness &harness = picking.harness;
    QVERIFY(harness.start());
    // Every upload now fails with status 500, so the change must stop before the avatar is updated
    // or announced.
    harness.service.chat().files().setUploadStatus(500, "disco cheio");
    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog->cropView());
    QTest::mouseClick(dialog->cropView()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog->isUploading());
    QCOMPARE(currentNotice(harness),
             QStringLiteral("⚠️ Não foi possível trocar a foto: Falha ao enviar a foto (500)"));
    // After the failure the crop stays open and can still be cancelled, and nothing was announced.
    QVERIFY(dialog->cropView());
    QVERIFY(dialog->cropView()->cancelButton()->isEnabled());
    QVERIFY(harness.service.chat().receivedOfType(QStringLiteral("avatar_changed")).isEmpty());
    // Cancel goes back to the profile view.
    QTest::mouseClick(dialog->cropView()->cancelButton(), Qt::LeftButton);
    // Cancelling clears the crop source, back to the profile view.
    QVERIFY(!dialog->cropSource());
}

void MyProfileTest::closedMidUploadStillAnnounces()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("foto.png"), fakes::encodedPicture(fourColours()));
    AnaPickingAPhoto picking(path);
    MainWindowHarness &harness = picking.harness;
    QVERIFY(harness.start());
    // The avatar update gets a scripted success reply; the URL in its body is not checked by this
    // test.
    harness.service.account().script(QStringLiteral("UpdateMyAvatar"),
                                     {200, R"({"data":{"updateMyAvatar":{"avatarUrl":"ignored"}}})", 600});
    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog->cropView());
    QTest::mouseClick(dialog->cropView()->confirmButton(), Qt::LeftButton);
    QVERIFY(dialog->isUploading());
    // The dialog is closed while the upload runs; the announcement and the success notice must
    // still arrive afterwards.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!harness.window().findChild<MyProfileDialog *>());
    QTRY_COMPARE(harness.service.chat().receivedOfType(QStringLiteral("avatar_changed")).size(), 1);
    QTRY_COMPARE(currentNotice(harness), QStringLiteral("📸 Foto atualizada!"));
}

void MyProfileTest::newPhotoIsEveryFaceAtOnce_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("set in this window") << false;
    QTest::newRow("set on another device of the account") << true;
}

// One face per person: a new photo shows at once, without a restart or a scroll, beside the user's own
// messages, on the own member row, on the rail's badge and in "Meu perfil", and on the others' screens
// beside that person's messages and on the person's member row.
void MyProfileTest::newPhotoIsEveryFaceAtOnce()
{
    QFETCH(bool, elsewhere);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.jpg"));
    // A solid photo saved as JPEG at quality 95, so that its colour survives coding within
    // `near`'s tolerance.
    QVERIFY(solidPhoto().save(path, "JPEG", 95));
    AnaPickingAPhoto picking(path);
    MainWindowHarness &ana = picking.harness;
    QVERIFY(ana.start());
    // A second window, built from the first harness and started as `u-bruno`; both then open the
    // same channel.
    MainWindowHarness bruno(ana);
    QVERIFY(bruno.start(QStringLiteral("u-bruno")));
    QVERIFY(openEngineering(ana));
    QVERIFY(openEngineering(bruno));
    // The second seeded message of that channel, the one whose sender avatar is checked on both
    // screens.
    const QString anasMessage = fakes::DemoSeed::engenhariaId() + QStringLiteral("-m2");
    UserProfileBadge *badge = mainView(ana)->rail()->profileBadge();
    // Each entry finds its avatar afresh on every call, so a row that moved after the change is
    // still read where it is now drawn.
    const QList<std::pair<const char *, std::function<DrawnAvatar()>>> faces {
        {"Ana's message on her screen", [&] { return messageAvatar(ana, anasMessage); }},
        {"Ana's row on her screen", [&] { return memberAvatar(ana, QStringLiteral("ana")); }},
        {"the badge",
         [&] {
             return DrawnAvatar {badge, QRect(2, 2, 44, 44)};
         }},
        {"Ana's message on Bruno's screen", [&] { return messageAvatar(bruno, anasMessage); }},
        {"Ana's row on Bruno's screen", [&] { return memberAvatar(bruno, QStringLiteral("ana")); }}};
    // Before the change every face must be found and must not yet show the photo, so the later
    // pass proves the change.
    for (const auto &[where, avatar] : faces) {
        QVERIFY2(avatar().viewport, where);
        QVERIFY2(!photoOnScreen(avatar()), where);
    }

    QString url;
    // The other-device case signs in a separate client as the same account, stores the picture on
    // the chat server and sends `avatar_changed` itself; the window must take the URL into its
    // session.
    if (elsewhere) {
        testing::DemoClient device(ana.service.chat().baseUrl(), ana.service.account().baseUrl());
        QVERIFY(device.signIn(QString::fromLatin1(fakes::DemoSeed::kAnaEmail)));
        ana.service.chat().files().store(QStringLiteral("ana-nova.png"), fakes::encodedPicture(solidPhoto()));
        // The URL is resolved against the chat server's base URL, so it is absolute and contains
        // "/uploads/".
        url = ana.service.chat().baseUrl().resolved(QUrl(QStringLiteral("/uploads/ana-nova.png"))).toString();
        OrderedJsonObject payload;
        payload.add(QStringLiteral("avatar_url"), url);
        device.client.sendEnvelope(QStringLiteral("avatar_changed"), {}, payload);
        QTRY_COMPARE(ana.scope().authCubit().state().session->avatarUrl, url);
    } else {
        MyProfileDialog *dialog = openProfile(ana);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->pickButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->cropView());
        QTest::mouseClick(dialog->cropView()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isUploading());
        url = ana.scope().authCubit().state().session->avatarUrl.value_or(QString());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!ana.window().findChild<MyProfileDialog *>());
    }
    QVERIFY(url.contains(QStringLiteral("/uploads/")));

    // Each face must show the photo on screen within five seconds, and the label names the face
    // that failed.
    for (const auto &[where, avatar] : faces)
        QVERIFY2(QTest::qWaitFor([&] { return photoOnScreen(avatar()); }, 5000), where);
    // The channel's member stack in the top bar, on both screens.
    for (MainWindowHarness *window : {&ana, &bruno}) {
        // Each window's top bar model must exist, and its member stack must hold an avatar with
        // the new URL.
        const std::optional<ChannelTopBarModel> &bar = mainView(*window)->topBar()->model();
        QVERIFY(bar);
        QVERIFY(std::any_of(bar->stack.cbegin(), bar->stack.cend(),
                            [&url](const AvatarLook &look) { return look.photoUrl == url; }));
    }
    MyProfileDialog *dialog = openProfile(ana);
    QVERIFY(dialog);
    QCOMPARE(dialog->avatar()->look().photoUrl, url);
    // Reopened after the change, the profile view must carry the new URL and show the photo over
    // its whole avatar widget.
    QVERIFY(QTest::qWaitFor([&] { return photoOnScreen(dialog->avatar(), dialog->avatar()->rect()); }, 5000));
    QVERIFY(ana.waitAtRest());
    ScreenArtifacts::saveScreenshot(&ana.window(),
                                    QStringLiteral("my_profile_new_photo_ana_%1").arg(elsewhere));
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(bruno.waitAtRest());
    ScreenArtifacts::saveScreenshot(&bruno.window(),
                                    QStringLiteral("my_profile_new_photo_bruno_%1").arg(elsewhere));
}

void MyProfileTest::diagnosticLog_data()
{
    // `current` and `previous` say which log files exist before the run; `notice` is the start of
    // the expected message.
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("notice");
    QTest::newRow("this run and the previous one") << true << true << "📤 Logs enviados: ";
    QTest::newRow("no previous run") << true << false << "📤 Log enviado: ";
    QTest::newRow("no log at all")
        << false << false
        << "⚠️ Não foi possível enviar o log: Nenhum log encontrado nesta máquina ainda.";
}

void MyProfileTest::diagnosticLog()
{
    QFETCH(bool, current);
    QFETCH(bool, previous);
    QFETCH(QString, notice);
    const DiagnosticLogSink &sink = DiagnosticLogSink::instance();
    // The log folder is created so that the files below can be written even on a fresh machine.
    QDir().mkpath(QFileInfo(sink.currentLogPath()).path());
    const QList<std::pair<bool, QString>> logs {{current, sink.currentLogPath()},
                                                {previous, sink.previousLogPath()}};
    // Each log is removed first and written only when wanted, so no file left over from an earlier
    // row affects this one.
    for (const auto &[wanted, path] : logs) {
        QFile::remove(path);
        QFile file(path);
        if (wanted && file.open(QIODevice::WriteOnly))
            file.write(">>> [Test] a line\n");
    }
    MainWindowHarness harness;
    QVERIFY(harness.start());
    MyProfileDialog *dialog = openProfile(harness);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->logButton(), Qt::LeftButton);
    // Without a log the answer comes at once; with one the button waits for the upload.
    if (current) {
        QVERIFY(dialog->isSendingLog());
        QCOMPARE(dialog->logButton()->text(), QStringLiteral("Enviando..."));
    }
    QTRY_VERIFY(!dialog->isSendingLog());
    QVERIFY2(currentNotice(harness).startsWith(notice), qPrintable(currentNotice(harness)));
    QCOMPARE(currentNotice(harness).contains(QStringLiteral("(execução anterior)")), previous);
    // One upload per existing log, counted only when a current log exists: both logs give 2, only
    // the current one 1, none 0.
    QCOMPARE(harness.service.chat().http().requestsTo(QStringLiteral("/api/upload")).size(),
             int(current) + int(current && previous));
    // Both logs are removed so that later rows and tests start without them.
    QFile::remove(sink.currentLogPath());
    QFile::remove(sink.previousLogPath());
}

void MyProfileTest::formChecks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("error");
    // `error` is the expected form message, empty when saving goes through; `sentCpf` is the CPF
    // as sent, digits only.
    QTest::addColumn<QString>("sentCpf");
    QTest::newRow("dots and a dash: the 11 digits") << "Ana"
                                                    << "390.533.447-05"
                                                    << ""
                                                    << "39053344705";
    QTest::newRow("10 digits") << "Ana"
                               << "3905334470"
                               << "CPF inválido — deve ter 11 dígitos."
                               << "";
    // With a blank name and a bad CPF only the name's message is shown, so the name is checked
    // first.
    QTest::newRow("blank name and a bad CPF: only the name") << "   "
                                                             << "12"
                                                             << "Preencha nome e sobrenome."
                                                             << "";
    // The CPF matches the user's own record, so the form saves without showing the conflict view.
    QTest::newRow("own record: saved without the conflict view") << "Ana"
                                                                 << "111.222.333-44"
                                                                 << ""
                                                                 << "11122233344";
}

void MyProfileTest::formChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, cpf);
    QFETCH(QString, error);
    QFETCH(QString, sentCpf);
    MainWindowHarness harness;
    // Ana's own record holds 111.222.333-44; her profile is not complete yet.
    harness.service.account().setPerson(QStringLiteral("u-ana"), QStringLiteral("person-ana"),
                                        QStringLiteral("11122233344"), false);
    QVERIFY(harness.start());
    bool saved = false;
    bool done = false;
    // The coroutine is started and not awaited; it writes the form's answer into `saved` and
    // `done` once the form closes.
    showForm(&harness.scope(), &harness.window(), &saved, &done);
    CompleteProfileDialog *form = openForm(harness);
    QVERIFY(form);
    QVERIFY(form->firstNameField()->lineEdit()->hasFocus());
    // The state box opens with nothing selected and holds 27 entries.
    QCOMPARE(form->stateBox()->currentIndex(), -1);
    QCOMPARE(form->stateBox()->count(), 27);
    fillForm(form, first, QStringLiteral("Ribeiro"), cpf);
    // Requests are cleared just before saving, so only the save's own requests are counted.
    harness.service.account().clearReceived();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // A rejected form shows its message and sends nothing.
    if (!error.isEmpty()) {
        QCOMPARE(form->errorText(), error);
        QVERIFY(harness.service.account().received().isEmpty());
        return;
    }
    QTRY_VERIFY(done);
    QVERIFY(saved);
    const auto requests = harness.service.account().received();
    // A save sends exactly two requests: the CPF lookup, then the profile completion with the
    // digits-only CPF and the own person id.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).operation, QStringLiteral("PersonByCpf"));
    QCOMPARE(requests.at(1).operation, QStringLiteral("CompleteMyProfile"));
    QCOMPARE(requests.at(1).variables.value(QStringLiteral("cpf")).toString(), sentCpf);
    QCOMPARE(requests.at(1).variables.value(QStringLiteral("personId")).toString(),
             QStringLiteral("person-ana"));
}

void MyProfileTest::conflictView()
{
    MainWindowHarness harness;
    // The CPF entered below belongs to another user's record, which makes the lookup report a
    // conflict.
    harness.service.account().setPerson(QStringLiteral("u-bruno"), QStringLiteral("person-bruno"),
                                        QStringLiteral("39053344705"), true);
    // Asks the harness to show the profile-completion form once it starts.
    harness.askProfileCompletion();
    QVERIFY(harness.start());
    CompleteProfileDialog *form = openForm(harness);
    QVERIFY(form);
    fillForm(form, QStringLiteral("Ana"), QStringLiteral("Ribeiro"), QStringLiteral("390.533.447-05"));
    form->nicknameField()->lineEdit()->setText(QStringLiteral("Aninha"));
    form->cityField()->lineEdit()->setText(QStringLiteral("Recife"));
    form->stateBox()->setCurrentIndex(CompleteProfileDialog::stateCodes().indexOf(QStringLiteral("PE")));
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("profile_form")).size() > 0);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(form->isConflictShown());
    QCOMPARE(form->conflictNameLabel()->text(), QStringLiteral("Bruno Costa"));
    // The conflict name is shown as plain text, so it is never read as rich text.
    QCOMPARE(form->conflictNameLabel()->textFormat(), Qt::PlainText);
    QVERIFY(ScreenArtifacts::saveScreenshot(&harness.window(), QStringLiteral("profile_conflict")).size()
            > 0);

    // "Alterar CPF": back to the form with every value kept.
    QTest::mouseClick(form->changeCpfButton(), Qt::LeftButton);
    QVERIFY(!form->isConflictShown());
    QCOMPARE(form->cpfField()->text(), QStringLiteral("390.533.447-05"));
    QCOMPARE(form->nicknameField()->text(), QStringLiteral("Aninha"));
    QCOMPARE(form->stateBox()->currentText(), QStringLiteral("PE"));

    // "Confirmar, sou eu": the record's id goes with the form.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(form->isConflictShown());
    // Cleared after the conflict is shown, so the single request counted is the one sent on
    // confirming.
    harness.service.account().clearReceived();
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!harness.window().findChild<CompleteProfileDialog *>());
    const auto requests = harness.service.account().received();
    QCOMPARE(requests.size(), 1);
    const QJsonObject sent = requests.first().variables;
    // The confirmed save uses the other record's person id and carries the optional fields; the
    // social name, left blank, is sent as null.
    QCOMPARE(sent.value(QStringLiteral("personId")).toString(), QStringLiteral("person-bruno"));
    QCOMPARE(sent.value(QStringLiteral("nickname")).toString(), QStringLiteral("Aninha"));
    QCOMPARE(sent.value(QStringLiteral("city")).toString(), QStringLiteral("Recife"));
    QCOMPARE(sent.value(QStringLiteral("state")).toString(), QStringLiteral("PE"));
    QVERIFY(sent.value(QStringLiteral("socialName")).isNull());
    // Saved: no flag, and the session now has the person id.
    QVERIFY(
        !harness.scope().preferences().contains(CompleteProfileDialog::skippedKey(QStringLiteral("u-ana"))));
    QCOMPARE(*harness.scope().authCubit().state().session->personId, QStringLiteral("person-bruno"));
}

void MyProfileTest::serverErrorKeepsTheForm()
{
    MainWindowHarness harness;
    harness.askProfileCompletion();
    QVERIFY(harness.start());
    // The completion gets a scripted error reply; the form must show the message without its
    // "Exception: " prefix, stay open and keep the save button enabled.
    harness.service.account().script(QStringLiteral("CompleteMyProfile"),
                                     {200, R"({"errors":[{"message":"Exception: CPF bloqueado"}]})", 0});
    CompleteProfileDialog *form = openForm(harness);
    QVERIFY(form);
    fillForm(form, QStringLiteral("Ana"), QStringLiteral("Ribeiro"), QStringLiteral("39053344705"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(form->errorText(), QStringLiteral("CPF bloqueado"));
    QVERIFY(harness.window().findChild<CompleteProfileDialog *>());
    QVERIFY(form->saveButton()->isEnabled());
}

void MyProfileTest::skippablePrompt()
{
    // The same preference key is checked in all three scopes.
    const QString key = CompleteProfileDialog::skippedKey(QStringLiteral("u-ana"));
    {
        // A click outside the skippable form turns it down for good.
        MainWindowHarness harness;
        harness.askProfileCompletion();
        QVERIFY(harness.start());
        CompleteProfileDialog *form = openForm(harness);
        QVERIFY(form);
        QCOMPARE(form->dismissButton()->text(), QStringLiteral("Agora não"));
        // The point (4, 4) of the top layer lies outside the form, so this is a click beside it.
        QTest::mouseClick(overlay(harness).topLayer(), Qt::LeftButton, {}, QPoint(4, 4));
        // Dismissing the form shown at start-up stores the skip flag and closes the form.
        QTRY_VERIFY(harness.scope().preferences().boolValue(key));
        QVERIFY(!harness.window().findChild<CompleteProfileDialog *>());
        // The next check asks nothing.
        CompleteProfileDialog::checkAndShow(harness.scope(), &harness.window());
        QVERIFY(!overlay(harness).topLayer());
    }
    {
        // The form before a photo change stays on a click outside.
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Shown with the same third argument as before a photo change; neither a click beside it
        // nor Escape closes it.
        CompleteProfileDialog::show(harness.scope(), &harness.window(), false);
        CompleteProfileDialog *form = openForm(harness);
        QVERIFY(form);
        QTest::mouseClick(overlay(harness).topLayer(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(form->firstNameField()->lineEdit(), Qt::Key_Escape);
        QVERIFY(harness.window().findChild<CompleteProfileDialog *>());
        QVERIFY(overlay(harness).topLayer());
    }
    {
        // A session with a person id is never asked.
        MainWindowHarness harness;
        harness.service.account().setPerson(QStringLiteral("u-ana"), QStringLiteral("person-ana"),
                                            QStringLiteral("11122233344"), true);
        harness.askProfileCompletion();
        QVERIFY(harness.start());
        // The account checks ran at start, yet neither they nor the explicit check open a form or
        // store the flag, since the session has a person id.
        QVERIFY(mainView(harness)->accountChecksStarted());
        CompleteProfileDialog::checkAndShow(harness.scope(), &harness.window());
        QVERIFY(!overlay(harness).topLayer());
        QVERIFY(!harness.scope().preferences().contains(key));
    }
}

// Builds the application object QTest needs and runs every slot of `MyProfileTest` in order.
QTEST_MAIN(MyProfileTest)
#include "tst_my_profile.moc"
