#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace vesk::testsupport {

// A phone's HEIC photo as far as a reader can tell: its "ftyp" box, then bytes no reader here takes.
QByteArray heicPhoto();

// The frames of a small animated picture, 120 × 90: red, green, blue, then white. Shown 200 ms each,
// two looks 500 ms apart always see two of them, however late a frame comes, unless it is 300 ms late.
QList<QImage> movingFrames();
constexpr int kMovingFrameMs = 200;

// Rows "bytes" (QByteArray), "shown" (bool: shown as a picture, else its file is offered) and "middle"
// (QColor: the picture's colour in its middle; invalid for noise and for frames that change) of a data
// function: pictures as users send them — a 20 MB GIF, a 17 MB photo, HEIC, pictures a pixel or three
// thin both ways, a transparent PNG, WebP, a corrupt JPEG and an animated GIF. The heavy ones are noise,
// so that they stay heavy.
void addUntidyPictureRows();

} // namespace vesk::testsupport
