#pragma once

#include <QString>
#include <optional>

namespace vesk {

// What a media file holds, read with libavformat.
struct AudioFileInfo
{
    int streamCount = 0;
    int audioStreamCount = 0;
    QString codec;
    int channels = 0;
    qint64 durationMs = 0;
};

class MediaFileProbe
{
public:
    // Nothing when the file cannot be opened as media.
    static std::optional<AudioFileInfo> audio(const QString &path);
};

} // namespace vesk
