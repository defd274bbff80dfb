#include "phone_photos.h"

#include "fakes/synthetic_picture.h"

#include <QTest>

namespace vesk::testsupport {

void addPhonePhotoRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("atLeast");
    QTest::newRow("1.9 MB PNG") << fakes::SyntheticPicture::noise({920, 690}, "PNG") << qsizetype(1'900'000);
    QTest::newRow("5 MB PNG") << fakes::SyntheticPicture::noise({1504, 1126}, "PNG") << qsizetype(5'080'000);
    QTest::newRow("12 MB JPEG") << fakes::SyntheticPicture::noise({3696, 2772}, "JPEG")
                                << qsizetype(11'900'000);
}

} // namespace vesk::testsupport
