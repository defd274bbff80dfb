#include "media_file_probe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vesk {

std::optional<AudioFileInfo> MediaFileProbe::audio(const QString &path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return std::nullopt;
    }
    AudioFileInfo info;
    info.streamCount = int(format->nb_streams);
    qint64 streamDurationMs = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        ++info.audioStreamCount;
        if (info.codec.isEmpty()) {
            info.codec = QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id));
            info.channels = stream->codecpar->ch_layout.nb_channels;
            if (stream->duration > 0)
                streamDurationMs = av_rescale_q(stream->duration, stream->time_base, AVRational {1, 1000});
        }
    }
    info.durationMs = format->duration > 0 ? format->duration / (AV_TIME_BASE / 1000) : streamDurationMs;
    avformat_close_input(&format);
    return info;
}

} // namespace vesk
