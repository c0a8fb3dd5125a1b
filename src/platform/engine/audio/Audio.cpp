/*
 * Plays sounds on a fixed table of voices, each tied to the SDL_mixer channel of the same index.
 * Starting a sound takes its clip from the cache, loading it on first use, fills the first free
 * voice and gives out a new id. Calls that take an id look the voice up and do nothing, or answer
 * a default, once it is gone. The frame update finds sounds that have ended, frees their voices
 * and runs their callbacks. This state has no lock, so its callers must share one thread.
 */
#include "platform/engine/audio/Audio.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

#include <SDL.h>
#include <SDL_mixer.h>
extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace engine {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kStereo = 2;
constexpr int kBufferSamples = 1024;
constexpr int kVoiceCount = 48;

// A sound file: decoded whole when there is a device (so that loops have no gap), else known only by its length.
struct Clip {
    std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk{nullptr, Mix_FreeChunk};
    float seconds = 0.0f;
};

// One sound at play. Its index is its mixer channel.
struct Voice {
    int id = Audio::kInvalidId;
    std::string file;
    // Shared with the cache, so the samples live as long as the voice needs them.
    std::shared_ptr<const Clip> clip;
    bool loop = false;
    bool paused = false;
    float volume = 0.0f;
    // Frame time spent playing; it stands still for loops and while paused.
    float played = 0.0f;
    Audio::FinishCallback onFinish;

    bool isFree() const { return id == Audio::kInvalidId; }
};

struct Mixer {
    bool hasDevice = false;
    int nextId = 0;
    std::array<Voice, kVoiceCount> voices;
    // Null for a file that is missing or cannot be decoded.
    std::map<std::string, std::shared_ptr<const Clip>, std::less<>> clips;
    // Starts per file, kept when clips are uncached.
    std::map<std::string, int, std::less<>> starts;
};

Mixer& mixer()
{
    // Never destroyed, so no static destructor frees chunks after the audio library has shut down.
    static auto* instance = new Mixer;
    return *instance;
}

int channelOf(const Voice& voice)
{
    // The index comes from the address, so this works only for a voice inside the table, not for a
    // copy.
    return static_cast<int>(&voice - mixer().voices.data());
}

template <typename Test>
Voice* findVoice(Test test)
{
    const auto found = std::find_if(mixer().voices.begin(), mixer().voices.end(), test);
    return found == mixer().voices.end() ? nullptr : &*found;
}

Voice* voiceOf(int id)
{
    // Free voices carry kInvalidId too, so without this check an invalid id would find one of
    // them.
    return id == Audio::kInvalidId ? nullptr : findVoice([id](const Voice& voice) { return voice.id == id; });
}

// Answers 0 for a file that FFmpeg cannot open or read, which loadClip then reports as broken.
float secondsOf(const std::string& path)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), av_find_input_format("mp3"), nullptr) < 0)
        return 0.0f;
    const bool known = avformat_find_stream_info(format, nullptr) >= 0;
    // FFmpeg counts the duration in millionths of a second: 2500000 is 2.5 seconds.
    const float seconds = known ? static_cast<float>(format->duration) / AV_TIME_BASE : 0.0f;
    avformat_close_input(&format);
    return seconds;
}

std::shared_ptr<const Clip> loadClip(std::string_view file)
{
    const std::string path = Files::fullPath(file);
    if (path.empty()) {
        reportMissing("sound", file);
        return nullptr;
    }
    auto clip = std::make_shared<Clip>();
    // Only one of the two fields gets filled, and hasEnded chooses its test by whether there is a
    // chunk.
    if (mixer().hasDevice)
        clip->chunk.reset(Mix_LoadWAV(path.c_str()));
    else
        clip->seconds = secondsOf(path);
    if (clip->chunk || clip->seconds > 0.0f)
        return clip;
    reportBroken(file, 0, "not a sound that can be played");
    return nullptr;
}

std::shared_ptr<const Clip> clipOf(std::string_view file)
{
    const auto found = mixer().clips.find(file);
    // A null clip is stored as well, so a bad file is not tried again until it is uncached.
    return found != mixer().clips.end() ? found->second : mixer().clips.emplace(file, loadClip(file)).first->second;
}

bool hasEnded(const Voice& voice)
{
    // With a chunk the mixer knows the end; without one, the frame time played is compared with
    // the length.
    return voice.clip->chunk ? !Mix_Playing(channelOf(voice)) : voice.played >= voice.clip->seconds;
}

// Free voices hand over kInvalidId, which stop, pause and resume ignore.
void forEveryVoice(void (*operation)(int id))
{
    for (const Voice& voice : mixer().voices)
        operation(voice.id);
}

} // namespace

bool Audio::openDevice()
{
    // Also drops clips loaded while silent, which hold a length but no samples.
    closeDevice();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    mixer().hasDevice = Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kStereo, kBufferSamples) == 0;
    // SDL_mixer opens with fewer channels than there are voices.
    if (mixer().hasDevice)
        Mix_AllocateChannels(kVoiceCount);
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return mixer().hasDevice;
}

void Audio::closeDevice()
{
    // Chunks have to be freed while the mixer is still open, and none may stay behind for silent
    // play.
    uncacheAll();
    if (!std::exchange(mixer().hasDevice, false))
        return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::update(float dt)
{
    for (Voice& voice : mixer().voices) {
        if (voice.isFree() || voice.paused || voice.loop)
            continue;
        voice.played += dt;
        if (!hasEnded(voice))
            continue;
        // The voice is freed before the callback runs. The callback can therefore start another
        // sound in the same voice, and stopping the ended id does nothing.
        const Voice ended = std::exchange(voice, {});
        if (ended.onFinish)
            ended.onFinish(ended.id, ended.file);
    }
}

int Audio::play(std::string_view file, bool loop, float volume)
{
    // Loaded before the search result is checked, so a play that finds no free voice still fills
    // the cache.
    auto clip = clipOf(file);
    Voice* voice = findVoice([](const Voice& candidate) { return candidate.isFree(); });
    if (!clip || !voice)
        return kInvalidId;

    // Ids count up instead of being handed out again, so an old id does not reach a later sound in
    // the same voice.
    voice->id = mixer().nextId++;
    voice->file = file;
    voice->clip = std::move(clip);
    voice->loop = loop;
    // Set before the channel starts, or the sound would begin at the volume of the channel's last
    // one.
    setVolume(voice->id, volume);
    // To SDL_mixer, -1 repeats without end and 0 plays once.
    if (voice->clip->chunk)
        Mix_PlayChannel(channelOf(*voice), voice->clip->chunk.get(), loop ? -1 : 0);
    ++mixer().starts[voice->file];
    return voice->id;
}

void Audio::preload(std::string_view file)
{
    clipOf(file);
}

void Audio::uncache(std::string_view file)
{
    // Stopping first keeps a voice from playing on with a clip the cache has dropped.
    for (const Voice& voice : mixer().voices) {
        if (voice.file == file)
            stop(voice.id);
    }
    mixer().clips.erase(std::string(file));
}

void Audio::uncacheAll()
{
    stopAll();
    mixer().clips.clear();
}

void Audio::stop(int id)
{
    Voice* voice = voiceOf(id);
    if (!voice)
        return;
    // The channel is halted while the voice is still filled; emptying the voice then drops its
    // callback, which is why a stopped sound reports no end.
    if (mixer().hasDevice)
        Mix_HaltChannel(channelOf(*voice));
    *voice = {};
}

void Audio::pause(int id)
{
    Voice* voice = voiceOf(id);
    if (!voice)
        return;
    voice->paused = true;
    if (mixer().hasDevice)
        Mix_Pause(channelOf(*voice));
}

void Audio::resume(int id)
{
    Voice* voice = voiceOf(id);
    if (!voice)
        return;
    voice->paused = false;
    if (mixer().hasDevice)
        Mix_Resume(channelOf(*voice));
}

void Audio::stopAll()
{
    forEveryVoice(stop);
}

void Audio::pauseAll()
{
    forEveryVoice(pause);
}

void Audio::resumeAll()
{
    forEveryVoice(resume);
}

void Audio::setVolume(int id, float volume)
{
    Voice* voice = voiceOf(id);
    if (!voice)
        return;
    // Out-of-range volumes are clamped: 1.5 is kept as 1. A volume of 0.5 reaches the mixer as 64
    // of 128.
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    if (mixer().hasDevice)
        Mix_Volume(channelOf(*voice), static_cast<int>(std::lround(voice->volume * MIX_MAX_VOLUME)));
}

float Audio::volume(int id)
{
    const Voice* voice = voiceOf(id);
    return voice ? voice->volume : 0.0f;
}

Audio::State Audio::state(int id)
{
    const Voice* voice = voiceOf(id);
    if (!voice)
        return State::Stopped;
    return voice->paused ? State::Paused : State::Playing;
}

void Audio::setFinishCallback(int id, FinishCallback callback)
{
    if (Voice* voice = voiceOf(id))
        voice->onFinish = std::move(callback);
}

int Audio::playingId(std::string_view nameEnding)
{
    // Free voices have an empty name, which would match an empty ending. Of several matches, the
    // lowest channel wins.
    const Voice* voice =
        findVoice([nameEnding](const Voice& v) { return !v.isFree() && v.file.ends_with(nameEnding); });
    return voice ? voice->id : kInvalidId;
}

int Audio::timesStarted(std::string_view nameEnding)
{
    int times = 0;
    // Files that share the ending are added up: a/x.mp3 started twice and b/x.mp3 once give 3 for
    // x.mp3.
    for (const auto& [file, count] : mixer().starts)
        times += file.ends_with(nameEnding) ? count : 0;
    return times;
}

} // namespace engine
