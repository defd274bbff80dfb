// Guards the file-picker seam: the dialog must not block the event loop, a cancel must give nothing,
// and folders or unreadable paths must never come back as files.
#include "core/platform/file_picker.h"
#include "fakes/encoded_picture.h"
#include "fakes/task_wait.h"
#include "support/fake_file_picker.h"
#include "support/untidy_pictures.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::waitTask;
using vesk::testsupport::FakeFilePicker;

namespace {

QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestFilePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogAnswersWithoutBlocking_data();
    void dialogAnswersWithoutBlocking();
    void describeTakesOnlyReadableFiles();
    void picturesAreWhatDecodesHere_data();
    void picturesAreWhatDecodesHere();
    void overrideReplacesTheInstance();
};

void TestFilePicker::dialogAnswersWithoutBlocking_data()
{
    QTest::addColumn<FilePicker::Filter>("filter");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accept");
    QTest::newRow("photo chosen") << FilePicker::Filter::Images << QStringLiteral("*.png")
                                  << QStringLiteral("foto.png") << true;
    QTest::newRow("document chosen") << FilePicker::Filter::AnyFile << QStringLiteral("(*)")
                                     << QStringLiteral("relatorio.pdf") << true;
    QTest::newRow("cancelled") << FilePicker::Filter::Images << QStringLiteral("*.png")
                               << QStringLiteral("foto.png") << false;
}

// Answers the real dialog as a user does, once it is up and holds the keyboard: the file's path in
// the name field, then Enter or Escape. The name field has the focus then, and the dialog keeps what
// is typed there over a selectFile() call, so only typing answers it whatever the timing.
void TestFilePicker::dialogAnswersWithoutBlocking()
{
    QFETCH(FilePicker::Filter, filter);
    QFETCH(QString, offered);
    QFETCH(QString, fileName);
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();

    QWidget window;
    window.resize(800, 600);
    window.show();
    auto task = FilePicker::instance().pickFile(&window, filter);
    // The pick has handed the loop back with the dialog still up.
    QVERIFY(!task.isReady());
    QTRY_VERIFY(openDialog());
    QFileDialog *dialog = openDialog();
    QCOMPARE(dialog->parentWidget(), &window);
    QVERIFY(dialog->nameFilters().join(QString()).contains(offered));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(name);
    QCOMPARE(name->window(), dialog);
    // A cancel after typing a name still gives nothing.
    name->setText(path);
    QTest::keyClick(name, accept ? Qt::Key_Return : Qt::Key_Escape);
    const auto picked = waitTask(std::move(task));
    QVERIFY(picked.has_value());
    QVERIFY(!openDialog());
    if (accept) {
        QVERIFY(picked->has_value());
        QCOMPARE((*picked)->name, fileName);
        QCOMPARE((*picked)->path, QFileInfo(path).absoluteFilePath());
        QCOMPARE((*picked)->size, qint64(5));
    } else {
        QVERIFY(!picked->has_value());
    }
}

void TestFilePicker::describeTakesOnlyReadableFiles()
{
    QTemporaryDir dir;
    QVERIFY(!FilePicker::describe(dir.path()));
    QVERIFY(!FilePicker::describe(dir.filePath(QStringLiteral("missing.txt"))));
    QVERIFY(!FilePicker::describe(QString()));
}

void TestFilePicker::picturesAreWhatDecodesHere_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("picture");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QTest::newRow("JPEG, upper-case ending") << "B.JPG" << fakes::encodedPicture(image, "JPEG") << true;
    QTest::newRow("WebP") << "b.webp" << fakes::encodedPicture(image, "WEBP") << true;
    QTest::newRow("HEIC photo") << "IMG_0001.HEIC" << testsupport::heicPhoto() << false;
    QTest::newRow("not what its ending says") << "foto.jpg" << QByteArray("jpeg-bytes") << false;
    QTest::newRow("PDF") << "b.pdf" << QByteArray("%PDF-1.4") << false;
}

// Offered and sent as a photo only when this machine decodes it; HEIC has no reader here.
void TestFilePicker::picturesAreWhatDecodesHere()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, picture);
    QTemporaryDir dir;
    QFile file(dir.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QCOMPARE(FilePicker::isPicture(file.fileName()), picture);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QCOMPARE(FilePicker::imageSuffixes().contains(suffix),
             QImageReader::supportedImageFormats().contains(suffix.toLatin1()));
}

void TestFilePicker::overrideReplacesTheInstance()
{
    FakeFilePicker fake;
    FilePicker *before = &FilePicker::instance();
    {
        FilePicker::Override scoped(fake);
        QCOMPARE(&FilePicker::instance(), static_cast<FilePicker *>(&fake));
        fake.answerNext(std::nullopt);
        const auto picked = waitTask(FilePicker::instance().pickFile(nullptr, FilePicker::Filter::AnyFile));
        QVERIFY(picked && !picked->has_value());
        QCOMPARE(fake.requests(), QList<FilePicker::Filter> {FilePicker::Filter::AnyFile});
    }
    QCOMPARE(&FilePicker::instance(), before);
}

QTEST_MAIN(TestFilePicker)
#include "tst_file_picker.moc"
