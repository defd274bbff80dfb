// Guards the camera facade: the capture dialog opens in the mode asked for,
// what the user confirmed comes back as it was taken (a photo as bytes even
// after a switch to video), and a closed dialog gives nothing rather than an
// empty result.
#include "core/platform/desktop_camera_service.h"
#include "core/platform/platform_camera_service.h"
#include "fakes/task_wait.h"

#include <QTest>

using namespace vesk;
using vesk::fakes::waitTask;

namespace {

using Answer = Outcome<std::optional<PlatformCameraResult>>;

// The dialog as a script: records the mode it was opened in and answers what
// the "user" did there.
struct ScriptedDialog
{
    QList<bool> openedInVideo;
    Answer answer = Answer::success(std::nullopt);

    DesktopCameraService::Opener opener()
    {
        return [this](QWidget *, bool video) -> QCoro::Task<Answer> {
            openedInVideo.append(video);
            return answered(answer);
        };
    }

    static QCoro::Task<Answer> answered(Answer answer) { co_return answer; }
};

} // namespace

class TestCameraCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void facadeOpensTheDialog_data();
    void facadeOpensTheDialog();
    void facadeIsOneDesktopInstance();
};

void TestCameraCapture::facadeOpensTheDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("openedInVideo");
    QTest::newRow("photo opens in photo mode") << int(ZorpCameraModeEnum::photo) << "photo" << false;
    QTest::newRow("video opens in video mode") << int(ZorpCameraModeEnum::video) << "video" << true;
    QTest::newRow("a photo after switching from video stays a photo")
        << int(ZorpCameraModeEnum::video) << "photo" << true;
    QTest::newRow("closing gives nothing") << int(ZorpCameraModeEnum::photo) << "closed" << false;
    QTest::newRow("a failure passes through") << int(ZorpCameraModeEnum::video) << "failure" << true;
}

void TestCameraCapture::facadeOpensTheDialog()
{
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(bool, openedInVideo);
    ScriptedDialog dialog;
    const QByteArray jpeg("\xFF\xD8\xFF\xE0jpeg");
    if (user == QLatin1String("photo"))
        dialog.answer = Answer::success(PlatformCameraResult {std::nullopt, jpeg, false});
    else if (user == QLatin1String("video"))
        dialog.answer = Answer::success(
            PlatformCameraResult {QStringLiteral("/tmp/zorp_video_1.mp4"), std::nullopt, true});
    else if (user == QLatin1String("failure"))
        dialog.answer = Answer::failure(QStringLiteral("câmera ocupada"));
    DesktopCameraService service(dialog.opener());
    const auto answer = waitTask(service.capture(nullptr, ZorpCameraModeEnum(mode)));
    QVERIFY(answer);
    QCOMPARE(dialog.openedInVideo, QList<bool> {openedInVideo});
    if (user == QLatin1String("failure")) {
        QVERIFY(!answer->ok());
        QCOMPARE(answer->error(), QStringLiteral("câmera ocupada"));
        return;
    }
    QVERIFY(answer->ok());
    if (user == QLatin1String("closed")) {
        QVERIFY(!answer->value().has_value());
        return;
    }
    const PlatformCameraResult result = *answer->value();
    QCOMPARE(result.isVideo, user == QLatin1String("video"));
    QCOMPARE(result.bytes.has_value(), !result.isVideo);
    QCOMPARE(result.path.has_value(), result.isVideo);
    if (!result.isVideo)
        QCOMPARE(*result.bytes, jpeg);
}

void TestCameraCapture::facadeIsOneDesktopInstance()
{
    PlatformCameraService &first = PlatformCameraService::instance();
    QVERIFY(dynamic_cast<DesktopCameraService *>(&first));
    QCOMPARE(&PlatformCameraService::instance(), &first);
    QCOMPARE(toString(ZorpCameraModeEnum::photo), QStringLiteral("ZorpCameraModeEnum.photo"));
    QCOMPARE(toString(ZorpCameraModeEnum::video), QStringLiteral("ZorpCameraModeEnum.video"));
}

QTEST_MAIN(TestCameraCapture)
#include "tst_camera_capture.moc"
