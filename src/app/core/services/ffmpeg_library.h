/*
 * Lists every FFmpeg function the app calls and declares FfmpegLibrary, the table that holds a
 * pointer to each one. The list is an X-macro: each X(library, name) entry is expanded twice, here
 * into a member and in the loader into a dlsym lookup in that library's handle. Adding a function
 * therefore takes one line, and its member and lookup both follow from it. Each member's type is
 * taken with decltype from the declaration in the FFmpeg headers included above, so a call through
 * the table is checked against FFmpeg's real signature. Those headers are C, hence the extern "C"
 * block, which keeps their names unmangled so that each ::name in the list refers to the C
 * function. Code reaches a function through FfmpegLibrary::get(), which is null when a library or
 * function could not be found, and calls it through the returned table's member of the same name.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// The FFmpeg functions the app calls, by library. Each is typed from FFmpeg's own declaration.
#define VESK_FFMPEG_FUNCTIONS(X)                                                                             \
    X(avutil, av_strerror)                                                                                   \
    X(avutil, av_rescale_q)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                     \
    X(avutil, av_channel_layout_copy)                                                                        \
    X(avutil, av_frame_alloc)                                                                                \
    X(avutil, av_frame_free)                                                                                 \
    X(avutil, av_frame_get_buffer)                                                                           \
    X(avutil, av_frame_make_writable)                                                                        \
    X(avcodec, av_packet_alloc)                                                                              \
    X(avcodec, av_packet_free)                                                                               \
    X(avcodec, av_packet_rescale_ts)                                                                         \
    X(avcodec, avcodec_find_encoder_by_name)                                                                 \
    X(avcodec, avcodec_alloc_context3)                                                                       \
    X(avcodec, avcodec_open2)                                                                                \
    X(avcodec, avcodec_free_context)                                                                         \
    X(avcodec, avcodec_get_name)                                                                             \
    X(avcodec, avcodec_parameters_from_context)                                                              \
    X(avcodec, avcodec_send_frame)                                                                           \
    X(avcodec, avcodec_receive_packet)                                                                       \
    X(avformat, avformat_open_input)                                                                         \
    X(avformat, avformat_find_stream_info)                                                                   \
    X(avformat, avformat_close_input)                                                                        \
    X(avformat, avformat_alloc_output_context2)                                                              \
    X(avformat, avformat_free_context)                                                                       \
    X(avformat, avformat_new_stream)                                                                         \
    X(avformat, avformat_write_header)                                                                       \
    X(avformat, av_interleaved_write_frame)                                                                  \
    X(avformat, av_write_trailer)                                                                            \
    X(avformat, avio_open)                                                                                   \
    X(avformat, avio_closep)                                                                                 \
    X(swresample, swr_alloc_set_opts2)                                                                       \
    X(swresample, swr_init)                                                                                  \
    X(swresample, swr_convert)                                                                               \
    X(swresample, swr_free)

namespace vesk {

// FFmpeg, loaded the first time a recording is encoded or a media file probed rather than with the
// app: its libraries and everything they pull in cost more at start-up than the whole first window.
struct FfmpegLibrary
{
// One member per list entry, named as the function and typed as a pointer to it; null until the
// loader fills it.
#define VESK_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    VESK_FFMPEG_FUNCTIONS(VESK_FFMPEG_MEMBER)
#undef VESK_FFMPEG_MEMBER

    // The functions, or null (logged once) when a library or a function is missing.
    static const FfmpegLibrary *get();
};

} // namespace vesk
