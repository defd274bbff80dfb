#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QDateTime;

namespace vesk::fakes {

// The moving picture a fake engine serves for a peer's screen or camera: 1280 × 720, the sender's name,
// what is sent and a clock over a bar that sweeps a little every frame, encoded as JPEG.
class SyntheticPicture
{
public:
    enum class Kind { screen, camera };
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    SyntheticPicture(Kind kind, const QString &name, const QString &caption);

    QByteArray frame(const QDateTime &now);

    // A photo's weight without a photo: noise of `size`, which neither PNG, GIF nor JPEG can make much
    // smaller, encoded as `format` ("PNG" stored uncompressed, "GIF", or "JPEG" at quality 95). The same
    // bytes for the same arguments, made once a run.
    static QByteArray noise(QSize size, const char *format);

private:
    QImage _background;
    qint64 _frames = 0;
};

} // namespace vesk::fakes
