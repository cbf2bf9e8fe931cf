// Owning handles for FFmpeg objects, so every exit path frees what was made.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace engine::ffmpeg {

// Each freer takes the pointer by value and passes its address to the FFmpeg call, which wants a
// pointer to the pointer and nulls it. Only this local copy is nulled; the unique_ptr drops its
// own pointer.
struct FormatCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct IoContextFreer {
    void operator()(AVIOContext *io) const {
        // unique_ptr never calls its deleter with null, but a direct call could, and io->buffer
        // would then be read through null.
        if (io == nullptr) return;
        // The buffer pointer is read from the context, so it is freed first; avio_context_free
        // does not free it.
        av_freep(&io->buffer); // FFmpeg may have replaced the buffer it was given
        avio_context_free(&io);
    }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFreer>;

} // namespace engine::ffmpeg
