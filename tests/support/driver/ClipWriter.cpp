/*
 * Encodes pictures into an MP4 file, frame by frame, and saves the first and last of them as PNG
 * files beside it. The constructor opens the encoder and writes the header, add scales and sends
 * one picture, and finish drains the encoder and writes the trailer. Holding an encoder is what
 * marks a clip as open: finish gives it up, after which add fails and a second finish does
 * nothing.
 */
#include "support/driver/ClipWriter.h"

#include "support/driver/Arguments.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace drive {

// Owns the FFmpeg objects. The pointers start null and the free functions accept null, so a
// constructor that throws half way still releases what it had made.
struct ClipWriter::Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    // Counts in units of the codec's time base, one frame each: at 30 frames a second, frame 45 is
    // shown at 1.5 seconds.
    std::int64_t nextFrame = 0;

    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        // The file is closed through the format context, so this must come before that context is
        // freed.
        if (format && !(format->oformat->flags & AVFMT_NOFILE))
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

namespace {

// The quantiser: sharp enough for pictures of the game, and well under a megabyte for ten seconds.
constexpr int kQuality = 9;

// FFmpeg's calls answer a negative number on failure; zero and above are success.
void check(int status, const std::string& what)
{
    if (status < 0)
        throw Failure("cannot " + what + " for the clip");
}

} // namespace

ClipWriter::ClipWriter(std::string file, int width, int height, int framesPerSecond)
    : file_(std::move(file)), encoder_(std::make_unique<Encoder>())
{
    Encoder& e = *encoder_;
    check(avformat_alloc_output_context2(&e.format, nullptr, "mp4", file_.c_str()), "choose the container");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        throw Failure("no MPEG-4 encoder for the clip");
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    e.codec->width = width;
    e.codec->height = height;
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->time_base = {1, framesPerSecond};
    e.codec->framerate = {framesPerSecond, 1};
    // At least one key frame for each second of the clip, which keeps seeking quick.
    e.codec->gop_size = framesPerSecond;
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    e.codec->global_quality = FF_QP2LAMBDA * kQuality;
    // MP4 keeps the codec's setup in the file's header and not in the stream. The flag only works
    // if it is set before the encoder is opened.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(e.codec, codec, nullptr), "open the encoder");
    check(avcodec_parameters_from_context(e.stream->codecpar, e.codec), "describe the stream");
    // Only a proposal: writing the header may replace it with another time base, which is why
    // encode rescales each packet.
    e.stream->time_base = e.codec->time_base;
    check(avio_open(&e.format->pb, file_.c_str(), AVIO_FLAG_WRITE), "open " + file_);
    check(avformat_write_header(e.format, nullptr), "write the header");

    e.frame = av_frame_alloc();
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = width;
    e.frame->height = height;
    check(av_frame_get_buffer(e.frame, 0), "make a frame");
    e.packet = av_packet_alloc();
}

ClipWriter::~ClipWriter()
{
    // Closes a clip that nobody finished. Call finish directly to learn of a failure, as it is
    // swallowed here.
    try {
        finish();
    } catch (const Failure&) {
        // Destruction goes on; the script has already failed or ended.
    }
}

void ClipWriter::add(const engine::Image& picture)
{
    if (!encoder_)
        throw Failure("the clip " + file_ + " is already finished");
    Encoder& e = *encoder_;
    // The clip keeps its size while the pictures may change theirs, for example when the window is
    // resized; the scaler is then made anew for the new source size.
    if (!e.scaler || e.sourceWidth != picture.width || e.sourceHeight != picture.height) {
        sws_freeContext(e.scaler);
        e.scaler = sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, e.codec->width, e.codec->height,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        e.sourceWidth = picture.width;
        e.sourceHeight = picture.height;
    }
    // The encoder may still hold the buffer of the previous frame; this gives the frame a fresh
    // one in that case, so that scaling does not overwrite it.
    check(av_frame_make_writable(e.frame), "reuse a frame");
    const auto* source = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
    const int stride = picture.width * 4;
    sws_scale(e.scaler, &source, &stride, 0, picture.height, e.frame->data, e.frame->linesize);
    e.frame->pts = e.nextFrame++;
    e.frame->quality = e.codec->global_quality;
    check(avcodec_send_frame(e.codec, e.frame), "encode a frame");
    encode(e, false);

    if (first_.pixels.empty())
        first_ = picture;
    last_ = picture;
}

// Moves the finished packets to the file. A frame sent may yield none yet or several at once, so
// it takes packets until the encoder asks for more input or, when flushing, reports its end.
void ClipWriter::encode(Encoder& e, bool flushing)
{
    for (;;) {
        const int status = avcodec_receive_packet(e.codec, e.packet);
        if (status == AVERROR(EAGAIN) || (flushing && status == AVERROR_EOF))
            return;
        check(status, "take a packet");
        av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
        e.packet->stream_index = e.stream->index;
        // Takes over the packet's data and leaves the packet blank, ready for the next round.
        check(av_interleaved_write_frame(e.format, e.packet), "write a packet");
    }
}

void ClipWriter::finish()
{
    // Once only, even when it fails on the way.
    const std::unique_ptr<Encoder> closing = std::move(encoder_);
    if (!closing)
        return;
    // A null frame tells the encoder that no more will come, so that it releases the packets it
    // held back. They have to be written before the trailer.
    check(avcodec_send_frame(closing->codec, nullptr), "end the stream");
    encode(*closing, true);
    check(av_write_trailer(closing->format), "write the trailer");

    // "run.mp4" gives "run_begin.png" and "run_end.png"; a clip without frames gets neither.
    const std::string stem = file_.substr(0, file_.size() - std::string_view(".mp4").size());
    if (!first_.pixels.empty() && !(first_.savePng(stem + "_begin.png") && last_.savePng(stem + "_end.png")))
        throw Failure("cannot write the pictures of " + file_);
}

} // namespace drive
