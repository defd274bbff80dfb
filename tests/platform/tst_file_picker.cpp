// Guards the file-picker seam: the dialog must not block the event loop, a cancel must give nothing,
// and folders or unreadable paths must never come back as files.
#include "core/platform/file_picker.h"
#include "fakes/task_wait.h"
#include "support/fake_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    void overrideReplacesTheInstance();
};

void TestFilePicker::dialogAnswersWithoutBlocking_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestFilePicker::dialogAnswersWithoutBlocking()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();

    QWidget window;
    window.resize(800, 600);
    window.show();
    // The loop keeps turning while the dialog is up: the timer fires and answers it.
    bool loopRan = false;
    QTimer::singleShot(50, [&] {
        loopRan = true;
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QStringLiteral("*.png")));
        if (accept) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    const auto picked = waitTask(FilePicker::instance().pickFile(&window, FilePicker::Filter::Images));
    QVERIFY(picked.has_value());
    QVERIFY(loopRan);
    if (accept) {
        QVERIFY(picked->has_value());
        QCOMPARE((*picked)->name, QStringLiteral("foto.png"));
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
    QVERIFY(FilePicker::isImagePath(QStringLiteral("/a/B.JPG")));
    QVERIFY(!FilePicker::isImagePath(QStringLiteral("/a/b.pdf")));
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
