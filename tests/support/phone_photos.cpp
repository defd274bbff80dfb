#include "phone_photos.h"

#include "fakes/encoded_picture.h"
#include "fakes/synthetic_picture.h"

#include <QTest>
#include <QTransform>
#include <QtEndian>

namespace vesk::testsupport {

namespace {

// The stored pixels of `upright` for each EXIF orientation: the inverse of the turn a viewer applies.
QImage storedFor(const QImage &upright, int orientation)
{
    const QImage clockwise = upright.transformed(QTransform().rotate(90));
    switch (orientation) {
    case 2: // shown mirrored left to right
        return upright.mirrored(true, false);
    case 3: // shown turned half round
        return upright.transformed(QTransform().rotate(180));
    case 4: // shown mirrored top to bottom
        return upright.mirrored(false, true);
    case 5: // shown transposed
        return clockwise.mirrored(true, false);
    case 6: // shown turned a quarter clockwise
        return upright.transformed(QTransform().rotate(270));
    case 7: // shown transversed
        return clockwise.mirrored(false, true);
    case 8: // shown turned a quarter anticlockwise
        return clockwise;
    default:
        return upright;
    }
}

// An APP1 segment with a big-endian TIFF block whose one entry is the orientation.
QByteArray exifSegment(int orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, one
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = qToBigEndian<quint16>(quint16(body.size() + 2));
    segment.append(reinterpret_cast<const char *>(&length), 2);
    return segment + body;
}

} // namespace

QByteArray exifPhoto(const QImage &upright, int orientation, int quality)
{
    QByteArray jpeg = fakes::encodedPicture(storedFor(upright, orientation), "JPEG", quality);
    // Right after the start of image, where cameras write it.
    jpeg.insert(2, exifSegment(orientation));
    return jpeg;
}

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
