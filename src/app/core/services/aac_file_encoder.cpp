/*
 * Writes mono 16-bit PCM chunks as an AAC-LC file in an MPEG-4 container through the loaded FFmpeg
 * library. open() builds the muxer, encoder, sample converter, frame and packet inside an Impl,
 * and marks it open only once the file header is written. write() converts each chunk into a
 * pending float buffer and encodes every whole frame. finish() encodes the rest, flushes the
 * encoder, writes the trailer and drops the Impl. Calls go open(), any number of write(), then
 * finish() or abort().
 */
#include "aac_file_encoder.h"

#include "ffmpeg_library.h"

#include <QFile>
#include <QVector>
#include <cerrno>

namespace vesk {

namespace {

QString avError(const FfmpegLibrary &ff, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Holds everything one open file needs, from open() until finish(), abort() or a failed open()
// drops it; the destructor releases every FFmpeg object through close().
struct AacFileEncoder::Impl
{
    explicit Impl(const FfmpegLibrary &library)
        : ff(library)
    { }

    const FfmpegLibrary &ff;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    SwrContext *resampler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // pending holds converted samples waiting to fill a whole encoder frame, and oddByte holds
    // half of a sample split across write() calls. nextPts is the next frame's timestamp, counted
    // in samples (time base 1/sampleRate), and samples counts every sample accepted.
    QVector<float> pending;
    QByteArray oddByte;
    qint64 nextPts = 0;
    qint64 samples = 0;
    bool headerWritten = false;

    ~Impl() { close(); }

    // avformat_free_context does not close the output file, so avio_closep comes first. That
    // function takes the pointer itself, so std::exchange nulls the member by hand. The FFmpeg
    // free calls accept null, so close() also works after an open() that stopped halfway.
    void close()
    {
        if (format && format->pb)
            ff.avio_closep(&format->pb);
        ff.avformat_free_context(std::exchange(format, nullptr));
        ff.avcodec_free_context(&codec);
        ff.swr_free(&resampler);
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        stream = nullptr;
        pending.clear();
        oddByte.clear();
        headerWritten = false;
    }

    // Sends one frame (or the flush, with none) and writes every packet that comes out.
    int encode(AVFrame *input)
    {
        int result = ff.avcodec_send_frame(codec, input);
        if (result < 0)
            return result;
        while (true) {
            result = ff.avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input and EOF follows the flush, so both end the
            // loop as success; any other negative code is returned.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return 0;
            if (result < 0)
                return result;
            // Packets carry the codec's 1/sampleRate time base, but writing the header may give
            // the stream another one, so each packet is rescaled.
            ff.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = ff.av_interleaved_write_frame(format, packet);
            if (result < 0)
                return result;
        }
    }

    // Cuts pending into frames of the encoder's frame size, or 1024 when it reports none. With all
    // false a partial tail waits for later, and with all true it goes out as a short last frame.
    // With 1024, 2500 pending samples give two frames and keep 452.
    int encodePending(bool all)
    {
        const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        while (pending.size() >= frameSize || (all && !pending.isEmpty())) {
            const int count = qMin<qsizetype>(frameSize, pending.size());
            frame->nb_samples = count;
            // The encoder may still hold a reference to the frame's buffer from the previous send,
            // so it is made writable before being overwritten.
            if (int result = ff.av_frame_make_writable(frame); result < 0)
                return result;
            memcpy(frame->data[0], pending.constData(), size_t(count) * sizeof(float));
            pending.remove(0, count);
            frame->pts = nextPts;
            nextPts += count;
            if (int result = encode(frame); result < 0)
                return result;
        }
        return 0;
    }
};

AacFileEncoder::AacFileEncoder() = default;

AacFileEncoder::~AacFileEncoder() = default;

bool AacFileEncoder::isOpen() const
{
    return _impl && _impl->headerWritten;
}

qint64 AacFileEncoder::samplesWritten() const
{
    return _impl ? _impl->samples : 0;
}

bool AacFileEncoder::note(int code)
{
    // Every call overwrites the flag, so any later failure that is not ENOSPC clears an earlier
    // one.
    _outOfSpace = code == AVERROR(ENOSPC);
    return code >= 0;
}

bool AacFileEncoder::open(const QString &path, int sampleRate, int bitRate, QString *error)
{
    _outOfSpace = false;
    const FfmpegLibrary *library = FfmpegLibrary::get();
    if (!library) {
        *error = QStringLiteral("FFmpeg is not available");
        _impl.reset();
        return false;
    }
    const FfmpegLibrary &ff = *library;
    _impl = std::make_unique<Impl>(ff);
    Impl &d = *_impl;
    const QByteArray file = QFile::encodeName(path);
    // created is read before the reset. The file is removed only when avio_open had created it,
    // and only after the reset has closed it.
    auto fail = [&](const QString &what, int code) {
        *error = what + (code ? QStringLiteral(": ") + avError(ff, code) : QString());
        note(code);
        const bool created = d.format && d.format->pb;
        _impl.reset();
        if (created)
            QFile::remove(path);
        return false;
    };

    int result = ff.avformat_alloc_output_context2(&d.format, nullptr, "ipod", file.constData());
    if (result < 0 || !d.format)
        return fail(QStringLiteral("no MPEG-4 muxer"), result);
    const AVCodec *encoder = ff.avcodec_find_encoder_by_name("aac");
    if (!encoder)
        return fail(QStringLiteral("no AAC encoder"), 0);
    d.stream = ff.avformat_new_stream(d.format, nullptr);
    d.codec = ff.avcodec_alloc_context3(encoder);
    if (!d.stream || !d.codec)
        return fail(QStringLiteral("out of memory"), 0);
    d.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    d.codec->sample_rate = sampleRate;
    d.codec->bit_rate = bitRate;
    d.codec->profile = FF_PROFILE_AAC_LOW;
    ff.av_channel_layout_default(&d.codec->ch_layout, 1);
    d.codec->time_base = AVRational {1, sampleRate};
    // The encoder has to know before avcodec_open2 that the container keeps codec setup in its
    // header.
    if (d.format->oformat->flags & AVFMT_GLOBALHEADER)
        d.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = ff.avcodec_open2(d.codec, encoder, nullptr)) < 0)
        return fail(QStringLiteral("the AAC encoder refused the settings"), result);
    if ((result = ff.avcodec_parameters_from_context(d.stream->codecpar, d.codec)) < 0)
        return fail(QStringLiteral("stream parameters"), result);
    d.stream->time_base = d.codec->time_base;

    AVChannelLayout mono;
    ff.av_channel_layout_default(&mono, 1);
    // Rate and layout match on both sides, so the converter only turns interleaved 16-bit into
    // planar float, one output sample per input sample.
    result = ff.swr_alloc_set_opts2(&d.resampler, &mono, AV_SAMPLE_FMT_FLTP, sampleRate, &mono,
                                    AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
    if (result < 0 || (result = ff.swr_init(d.resampler)) < 0)
        return fail(QStringLiteral("sample format conversion"), result);

    d.frame = ff.av_frame_alloc();
    d.packet = ff.av_packet_alloc();
    if (!d.frame || !d.packet)
        return fail(QStringLiteral("out of memory"), 0);
    d.frame->format = AV_SAMPLE_FMT_FLTP;
    d.frame->sample_rate = sampleRate;
    ff.av_channel_layout_copy(&d.frame->ch_layout, &d.codec->ch_layout);
    // The buffer is sized for one full frame, the most encodePending ever copies into it.
    d.frame->nb_samples = d.codec->frame_size > 0 ? d.codec->frame_size : 1024;
    if ((result = ff.av_frame_get_buffer(d.frame, 0)) < 0)
        return fail(QStringLiteral("out of memory"), result);

    if ((result = ff.avio_open(&d.format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("cannot create the file"), result);
    if ((result = ff.avformat_write_header(d.format, nullptr)) < 0)
        return fail(QStringLiteral("cannot write the header"), result);
    d.headerWritten = true;
    return true;
}

bool AacFileEncoder::write(const QByteArray &pcm, QString *error)
{
    if (!isOpen()) {
        *error = QStringLiteral("encoder not open");
        return false;
    }
    Impl &d = *_impl;
    const FfmpegLibrary &ff = d.ff;
    // A leftover byte goes in front of the new chunk, and an odd total keeps its last byte back;
    // two 3-byte chunks give one sample, then two.
    QByteArray data = d.oddByte + pcm;
    d.oddByte.clear();
    if (data.size() % 2) {
        d.oddByte = data.right(1);
        data.chop(1);
    }
    const int count = int(data.size() / 2);
    if (count == 0)
        return true;
    const qsizetype start = d.pending.size();
    d.pending.resize(start + count);
    uint8_t *out[] = {reinterpret_cast<uint8_t *>(d.pending.data() + start)};
    const uint8_t *in[] = {reinterpret_cast<const uint8_t *>(data.constData())};
    const int converted = ff.swr_convert(d.resampler, out, count, in, count);
    if (converted < 0) {
        d.pending.resize(start);
        *error = avError(ff, converted);
        return note(converted);
    }
    // pending is shrunk to what swr_convert actually produced.
    d.pending.resize(start + converted);
    d.samples += converted;
    if (int result = d.encodePending(false); result < 0) {
        *error = avError(ff, result);
        return note(result);
    }
    return true;
}

bool AacFileEncoder::finish(QString *error)
{
    if (!isOpen()) {
        *error = QStringLiteral("encoder not open");
        return false;
    }
    Impl &d = *_impl;
    // ff is bound to the library object rather than to Impl, so it is still used for the error
    // text after _impl.reset().
    const FfmpegLibrary &ff = d.ff;
    int result = d.encodePending(true);
    if (result >= 0)
        result = d.encode(nullptr);
    if (result >= 0)
        result = ff.av_write_trailer(d.format);
    // Impl is dropped even when a step failed, so a failed finish() leaves a file without a
    // trailer.
    _impl.reset();
    if (result < 0) {
        *error = avError(ff, result);
        return note(result);
    }
    return true;
}

void AacFileEncoder::abort()
{
    _impl.reset();
}

} // namespace vesk
