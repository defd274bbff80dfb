/*
 * Opens a file with libavformat and summarises its streams, giving nothing when the library, the
 * open or the stream probe fails; the input is closed before returning.
 */
#include "media_file_probe.h"

#include "ffmpeg_library.h"

#include <QFile>

namespace vesk {

std::optional<AudioFileInfo> MediaFileProbe::audio(const QString &path)
{
    const FfmpegLibrary *ff = FfmpegLibrary::get();
    if (!ff)
        return std::nullopt;
    AVFormatContext *format = nullptr;
    if (ff->avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (ff->avformat_find_stream_info(format, nullptr) < 0) {
        ff->avformat_close_input(&format);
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
        // Only the first audio stream sets codec, channels and duration.
        if (info.codec.isEmpty()) {
            info.codec = QString::fromUtf8(ff->avcodec_get_name(stream->codecpar->codec_id));
            info.channels = stream->codecpar->ch_layout.nb_channels;
            // Rescaled to milliseconds: 90000 ticks at a 1/90000 time base give 1000.
            if (stream->duration > 0)
                streamDurationMs
                    = ff->av_rescale_q(stream->duration, stream->time_base, AVRational {1, 1000});
        }
    }
    // The container's duration counts microseconds, so 2500000 becomes 2500 ms; without one, the
    // first audio stream's duration is used.
    info.durationMs = format->duration > 0 ? format->duration / (AV_TIME_BASE / 1000) : streamDurationMs;
    ff->avformat_close_input(&format);
    return info;
}

} // namespace vesk
