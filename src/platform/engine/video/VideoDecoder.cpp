/*
 * Reads a video file with FFmpeg and turns the picture due at an asked time into RGBA bytes.
 * Opening decodes one picture ahead, which fixes the output size for good. Each showAt() then
 * moves the stream to the time, by decoding on or seeking, and converts only the last picture
 * passed on the way.
 */
#include "platform/engine/video/VideoDecoder.h"

#include "platform/engine/services/Files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine {
namespace {

constexpr int kBytesPerPixel = 4;
// Further ahead than this, seeking is quicker than decoding on.
constexpr double kSeekDistance = 2.0;
// The converter's vector code writes a little past the last pixel.
constexpr size_t kConverterSlack = 64;

} // namespace

// Owns the library's raw handles. The freeing calls accept null, so a stream whose open() stopped
// halfway is released by its destructor as well.
struct VideoDecoder::Stream {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* converter = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The latest picture that is due, and the one after it.
    AVFrame* due = av_frame_alloc();
    AVFrame* next = av_frame_alloc();
    bool hasNext = false;
    int index = -1;
    int width = 0;
    int height = 0;
    double position = 0.0;

    ~Stream()
    {
        av_frame_free(&next);
        av_frame_free(&due);
        av_packet_free(&packet);
        sws_freeContext(converter);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool open(const std::string& path)
    {
        av_log_set_level(AV_LOG_QUIET);
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (index < 0)
            return false;
        codec = avcodec_alloc_context3(decoder);
        if (avcodec_parameters_to_context(codec, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        // The size comes from the first decoded picture, so a file that yields none is refused. An
        // unknown duration is negative and fails the test below too.
        decodeNext();
        width = next->width;
        height = next->height;
        return hasNext && format->duration > 0;
    }

    double secondsPerTick() const { return av_q2d(format->streams[index]->time_base); }

    // Feeds packets until a picture comes out. At the end of the file the null packet makes the
    // decoder hand out the pictures it still holds; the end code after them stops the loop and
    // clears hasNext.
    void decodeNext()
    {
        int result = 0;
        while ((result = avcodec_receive_frame(codec, next)) == AVERROR(EAGAIN)) {
            if (av_read_frame(format, packet) < 0)
                avcodec_send_packet(codec, nullptr);
            else if (packet->stream_index == index)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        hasNext = result == 0;
    }

    // Lands on a key frame, usually before the time, and advanceTo() decodes the rest. The flush
    // drops what the decoder holds from the old place.
    void seek(double seconds)
    {
        av_seek_frame(format, index, static_cast<int64_t>(seconds / secondsPerTick()), AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        decodeNext();
    }

    // With pictures at 0, 0.04 and 0.08 s, a first call for 0.05 passes two: due is then 0.04 and
    // next 0.08, and a call for 0.06 returns false.
    bool advanceTo(double seconds)
    {
        if (seconds < position || seconds > position + kSeekDistance)
            seek(seconds);
        position = seconds;
        bool advanced = false;
        while (hasNext && static_cast<double>(next->best_effort_timestamp) * secondsPerTick() <= seconds) {
            std::swap(due, next);
            advanced = true;
            decodeNext();
        }
        return advanced;
    }

    // Scales to the size found in open(), so a stream that changes its picture size midway still
    // fits the buffer.
    void convertDue(uint8_t* pixels)
    {
        converter = sws_getCachedContext(converter, due->width, due->height, static_cast<AVPixelFormat>(due->format),
                                         width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* const planes[AV_NUM_DATA_POINTERS] = {pixels};
        const int strides[AV_NUM_DATA_POINTERS] = {width * kBytesPerPixel};
        if (converter)
            sws_scale(converter, due->data, due->linesize, 0, due->height, planes, strides);
    }
};

std::unique_ptr<VideoDecoder> VideoDecoder::open(std::string_view fileName)
{
    const std::string path = Files::fullPath(fileName);
    auto stream = std::make_unique<Stream>();
    if (path.empty() || !stream->open(path))
        return nullptr;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(stream)));
}

VideoDecoder::VideoDecoder(std::unique_ptr<Stream> stream) : stream_(std::move(stream))
{
    const size_t bytes = static_cast<size_t>(width()) * height() * kBytesPerPixel;
    // The slack is capacity only: 640 by 360 still gives a size of 921600 bytes.
    pixels_.reserve(bytes + kConverterSlack);
    pixels_.resize(bytes);
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const
{
    return stream_->width;
}

int VideoDecoder::height() const
{
    return stream_->height;
}

double VideoDecoder::duration() const
{
    // The container counts in microseconds: 2500000 gives 2.5.
    return static_cast<double>(stream_->format->duration) / AV_TIME_BASE;
}

bool VideoDecoder::showAt(double seconds)
{
    if (!stream_->advanceTo(seconds))
        return false;
    stream_->convertDue(pixels_.data());
    return true;
}

} // namespace engine
