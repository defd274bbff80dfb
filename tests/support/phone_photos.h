#pragma once

#include <QByteArray>
#include <QImage>

namespace vesk::testsupport {

// Rows "bytes" (QByteArray) and "atLeast" (qsizetype) of a data function: photos as phones take them,
// 1.9 MB, 5 MB and 12 MB, all but the first too heavy for the image cache to keep encoded. Noise, so
// that they stay that heavy.
void addPhonePhotoRows();

// `upright` as a phone stores it: its pixels as the sensor saw them, turned back from upright as EXIF
// `orientation` (1 to 8) says, in a JPEG whose EXIF block carries that orientation.
QByteArray exifPhoto(const QImage &upright, int orientation, int quality = 95);

} // namespace vesk::testsupport
