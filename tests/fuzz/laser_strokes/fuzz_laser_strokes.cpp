// libFuzzer target over the laser stroke reader: any JSON a peer sends must read as a stroke within the
// bounds (points, fade, name length, coordinates in 0..1) and fade without arithmetic faults.

#include "features/call/domain/laser_stroke.h"

#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const vesk::LaserStroke stroke = vesk::LaserStroke::fromJson(document.object(), 1000);
    if (stroke.points.size() > vesk::LaserStroke::kMaxPoints || stroke.fadeMs < 0
        || stroke.fadeMs > vesk::LaserStroke::kMaxFadeMs
        || stroke.userName.size() > vesk::LaserStroke::kMaxUserNameLength)
        std::abort();
    for (const vesk::LaserPoint &point : stroke.points) {
        if (!(point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1))
            std::abort();
    }
    for (const qint64 now : {qint64(0), qint64(1000), qint64(2000), qint64(20000)}) {
        const double opacity = stroke.opacityAt(now);
        if (!(opacity >= 0 && opacity <= 1))
            std::abort();
    }
    // What is written reads back the same, apart from the restarted clock.
    const vesk::LaserStroke again = vesk::LaserStroke::fromJson(stroke.toJson(), 1000);
    if (!(again == stroke))
        std::abort();
    return 0;
}
