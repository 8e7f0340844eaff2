#include "sound/sound_engine.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "base/device.h"
#include "base/device_log.h"
#include "corv/text.h"
#include "files/device_path.h"
#include "sound/clamp_samples.h"
#include "sound/codecs.h"
#include "sound/last_error.h"
#include "sound/library_messages.h"

namespace corv::sound {
namespace {

// The rate asked for when the driver does not tell its own (the disk and dummy drivers).
constexpr int kFallbackRate = 48000;
// The longest output block. Every block costs the audio thread a wake-up, a write and a
// lock, so blocks are long (4096 frames at 44.1 and 48 kHz, under 0.1 s: a stop is heard
// within two) where the first sound is on the first block anyway; a sound that joins a
// running output waits for the block being played, so a beep, which a ring follows, has
// the output run with short blocks (256 frames).
constexpr double kLongestBlockSeconds = 0.1;
constexpr double kLongestBlockSecondsBeforeRing = 0.00625;
constexpr auto kSettingsRefresh = std::chrono::milliseconds(250);
// An output counts as mixing once it has mixed this many blocks and while its last block
// came within this many block lengths. (A stalled device may mix one block before it
// stalls.)
constexpr int kBlocksShowingLife = 2;
constexpr double kMixingIfWithin = 3.0;
// Silent blocks mixed after the last sounding one before the output closes: SDL and the
// sound servers hold a block or two, and closing drops what they hold.
constexpr int kDrainBlocks = 4;
// How long the output stays open after a beep: the ring that follows comes a second later.
constexpr auto kOutputKeptAfterBeep = std::chrono::milliseconds(1500);

FSOUND_STREAM* handle_of(uintptr_t id) { return reinterpret_cast<FSOUND_STREAM*>(id); }
uintptr_t id_of(FSOUND_STREAM* handle) { return reinterpret_cast<uintptr_t>(handle); }

// How long a failed opening of the output is remembered: callers retry ten times a
// second, and each probe of a host without sound (no card, no server, a driver that cannot
// open) costs time and messages. One second keeps a caller's burst of retries to a probe or
// two while a passing failure (a sound server restarting) is still tried again soon. A
// change of the driver settings probes again at once.
constexpr auto kOutputRetryAfter = std::chrono::seconds(1);
constexpr auto kFailureLoggedAgainAfter = std::chrono::minutes(1);

// The settings that decide which output SDL opens.
std::string output_request(const DeviceConfig& config) {
  std::string request =
      "audio_driver=" + config.audio_driver + "\naudio_file=" + config.audio_file + "\n";
  for (const char* name : {"SDL_AUDIODRIVER", "AUDIODEV", "SDL_DISKAUDIOFILE"}) {
    const char* value = std::getenv(name);
    request += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
  }
  return request;
}

// device.conf's audio_driver (and audio_file for the disk driver) choose SDL's output for
// this process, before SDL opens audio; without them SDL's own choice, or a user's
// SDL_AUDIODRIVER, stands; with them the device wins over the environment.
void apply_device_audio_driver(const DeviceConfig& config) {
  if (config.audio_driver.empty()) return;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, config.audio_driver.c_str(), SDL_HINT_OVERRIDE);
  if (!config.audio_file.empty()) SDL_setenv("SDL_DISKAUDIOFILE", config.audio_file.c_str(), 1);
}

// Frames per output block at `rate`: the largest power of two within `seconds`.
Uint16 block_frames(int rate, double seconds) {
  Uint16 frames = 64;
  while (frames < 8192 && 2.0 * frames <= seconds * rate) frames *= 2;
  return frames;
}

bool muting_profile(const std::string& profile) {
  return profile == "vibrate" || profile == "silent";
}

}  // namespace

float volume_gain(uint32_t level) { return static_cast<float>(level & 0xFFFFu) / 65535.0f; }

Engine& Engine::instance() {
  // Deliberately never destroyed, see the header.
  static Engine* engine = new Engine();
  return *engine;
}

// ---- Output ---------------------------------------------------------------------------

bool Engine::start_output_locked(int wanted_rate, bool ring_follows) {
  refresh_settings();
  if (device_ != 0) return true;
  route_library_messages();
  const DeviceConfig config = device_config();
  apply_device_audio_driver(config);
  // A host without sound answers at once while its failure is recent.
  const std::string request = output_request(config);
  if (request == failed_request_ && std::chrono::steady_clock::now() < retry_output_at_) {
    return false;
  }
  if (!audio_initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      output_failed_locked(request, SDL_GetError());
      return false;
    }
    audio_initialised_ = true;
  }
  int kept_rate = 0;
  {
    std::lock_guard lock(mutex_);
    kept_rate = output_rate_;
  }
  // The stream that starts the output decides its rate, so that a stream alone is never
  // converted; without one, the rate it last ran at, else the device's own. The device may
  // answer with another rate (SDL then says which), and the streams convert to that: SDL
  // itself never converts rates. The format and channel count stay ours and SDL converts
  // them if the device needs others.
  SDL_AudioSpec wanted{};
  wanted.freq = wanted_rate > 0 ? wanted_rate : kept_rate;
  if (wanted.freq <= 0) {
    SDL_AudioSpec native{};
    wanted.freq = kFallbackRate;
    if (SDL_GetDefaultAudioInfo(nullptr, &native, 0) == 0 && native.freq > 0) {
      wanted.freq = native.freq;
    }
  }
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = block_frames(
      wanted.freq, ring_follows ? kLongestBlockSecondsBeforeRing : kLongestBlockSeconds);
  wanted.callback = &Engine::audio_callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    output_failed_locked(request, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_initialised_ = false;
    return false;
  }
  failed_request_.clear();
  logged_failure_.clear();
  bool start_notifier = false;
  {
    std::lock_guard lock(mutex_);
    output_rate_ = obtained.freq;
    output_running_ = true;
    silent_blocks_ = 0;
    drained_ = false;
    ring_blocks_ = ring_follows;
    reblock_ = false;
    start_notifier = !notifier_started_;
    notifier_started_ = true;
    last_mix_at_ = {};
    blocks_mixed_ = 0;
    opened_at_ = std::chrono::steady_clock::now();
    block_seconds_ =
        std::chrono::duration<double>(static_cast<double>(obtained.samples) / obtained.freq);
    // SDL calls the mixer only once the device is unpaused below, so every stream on a
    // channel plays at the new rate from the first block.
    for (int index = 0; index < kChannelCount; ++index) {
      set_channel_rate_locked(index, obtained.freq);
    }
  }
  // The notifier may be sleeping without a timeout; while the output runs it refreshes.
  notice_ready_.notify_one();
  if (start_notifier) {
    std::thread notifier([this] { notifier_loop(); });
    notifier_thread_ = notifier.get_id();
    notifier.detach();
  }
  device_ = device;
  SDL_PauseAudioDevice(device, 0);
  LogLine("sound.output")
      .add("ok", true)
      .add("driver", SDL_GetCurrentAudioDriver())
      .add("rate", obtained.freq)
      .add("block", obtained.samples)
      .write();
  return true;
}

void Engine::set_channel_rate_locked(int index, int rate) {
  Channel& channel = channels_[index];
  if (!channel.stream || channel.stream->set_output_rate(rate)) return;
  // No converter for this pair of rates: the stream ends here, as if it had played out.
  Stream& stream = *channel.stream;
  notices_.push_back(
      Notice{index < kSoftwareChannels ? stream.id : 0, stream.generation, stream.device_path});
  stream.channel = -1;
  if (index >= kSoftwareChannels) retired_.push_back(std::move(channel.stream));
  channel = Channel{};
}

void Engine::output_failed_locked(const std::string& request, const std::string& reason) {
  failed_request_ = request;
  retry_output_at_ = std::chrono::steady_clock::now() + kOutputRetryAfter;
  // Said once, not at every retry of the callers; said again after a while, so that the
  // log of each silent ring says why.
  const auto now = std::chrono::steady_clock::now();
  if (reason == logged_failure_ && now < failure_logged_at_ + kFailureLoggedAgainAfter) return;
  logged_failure_ = reason;
  failure_logged_at_ = now;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  LogLine("sound.output")
      .add("ok", false)
      .add("error", reason)
      .add("driver", driver != nullptr ? driver : "")
      .write();
}

void Engine::close_device_locked() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the audio thread's current block
  device_ = 0;
  std::lock_guard lock(mutex_);
  output_running_ = false;
}

bool Engine::mixing_locked(std::unique_lock<std::mutex>& lock) {
  if (blocks_mixed_ < kBlocksShowingLife) {
    mixing_started_.wait_until(lock, opened_at_ + kMixingIfWithin * block_seconds_,
                               [&] { return blocks_mixed_ >= kBlocksShowingLife; });
  }
  return blocks_mixed_ >= kBlocksShowingLife &&
         std::chrono::steady_clock::now() < last_mix_at_ + kMixingIfWithin * block_seconds_;
}

void Engine::close_output_locked() {
  // Also with the device already closed: FSOUND_Close then forgets the kept rate.
  close_device_locked();
  if (audio_initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_initialised_ = false;
  }
  std::vector<std::shared_ptr<Stream>> dropped;
  {
    std::lock_guard lock(mutex_);
    if (!fsound_open_) output_rate_ = 0;
    for (int channel : {kOneShotChannel, kBeepChannel}) {
      dropped.push_back(std::move(channels_[channel].stream));
      channels_[channel] = Channel{};
    }
  }
  notice_ready_.notify_one();
  extra_channel_changed_.notify_all();
}

void Engine::close_output_if_drained() {
  std::lock_guard output_lock(output_mutex_);
  bool drained = false;
  {
    std::lock_guard lock(mutex_);
    // Something may have started, and even ended, since the mixer asked.
    drained = silent_blocks_ >= kDrainBlocks && !sounding_locked();
  }
  if (drained) close_output_locked();
}

void Engine::open_with_ring_blocks() {
  std::lock_guard output_lock(output_mutex_);
  {
    std::unique_lock lock(mutex_);
    // Something may have started since the mixer asked; a stalled output is left alone.
    if (device_ == 0 || ring_blocks_ || sounding_locked() || !mixing_locked(lock)) return;
  }
  close_device_locked();
  // Failing, the output stays closed, as after a drain: the ring's play opens it again.
  start_output_locked(0, true);
}

bool Engine::sounding_locked() const {
  return std::any_of(channels_.begin(), channels_.end(),
                     [](const Channel& channel) { return channel.stream && !channel.paused; });
}

void Engine::audio_callback(void* engine, uint8_t* bytes, int length) {
  static_cast<Engine*>(engine)->mix(reinterpret_cast<float*>(bytes),
                                    static_cast<size_t>(length) / (2 * sizeof(float)));
}

void Engine::mix(float* out, size_t frames) {
  audio_thread_ = std::this_thread::get_id();
  const bool muted = muted_.load();
  const float left = muted ? 0.0f : gain_left_.load();
  const float right = muted ? 0.0f : gain_right_.load();
  bool wake_notifier = false;
  int mixed = 0;           // channels summed into this block
  bool converted = false;  // one of them came through a converter, which may overshoot
  {
    std::lock_guard lock(mutex_);
    last_mix_at_ = std::chrono::steady_clock::now();
    if (++blocks_mixed_ == kBlocksShowingLife) mixing_started_.notify_all();
    if (sounding_locked()) {
      silent_blocks_ = 0;
    } else if (last_mix_at_ < keep_output_until_) {
      // A ring follows the beep: an output with long blocks is opened again with short ones
      // now that nothing sounds, so that the ring waits for a short block only.
      if (!ring_blocks_ && !reblock_) {
        reblock_ = true;
        wake_notifier = true;
      }
    } else if (silent_blocks_ < kDrainBlocks && ++silent_blocks_ == kDrainBlocks) {
      // The block that held the last samples has been followed by enough silence to push
      // it through SDL's and the sound server's buffers.
      drained_ = true;
      wake_notifier = true;
    }
    for (int index = 0; index < kChannelCount; ++index) {
      Channel& channel = channels_[index];
      if (!channel.stream || channel.paused) continue;
      Stream& stream = *channel.stream;
      // The first channel writes the block, the others add to it.
      const size_t rendered = stream.render(out, frames, left, right, mixed == 0);
      if (mixed == 0) std::fill(out + 2 * rendered, out + 2 * frames, 0.0f);
      ++mixed;
      converted = converted || stream.converts();
      if (!stream.ended()) continue;
      notices_.push_back(Notice{stream.id, stream.generation, stream.device_path});
      stream.channel = -1;
      // A one-shot is held by its channel alone; the notifier frees it, so that closing
      // its file never happens on the audio thread.
      if (index >= kSoftwareChannels) retired_.push_back(std::move(channel.stream));
      channel = Channel{};
      wake_notifier = true;
    }
  }
  if (mixed == 0) std::fill(out, out + 2 * frames, 0.0f);
  // The streams clamp what they decode and the gains are at most 1: one unconverted channel
  // stays within full scale by itself.
  if (mixed > 1 || converted) clamp_samples(out, 2 * frames);
  if (wake_notifier) notice_ready_.notify_one();
}

// ---- Notifier -------------------------------------------------------------------------

void Engine::notifier_loop() {
  auto next_refresh = std::chrono::steady_clock::now() + kSettingsRefresh;
  std::unique_lock lock(mutex_);
  for (;;) {
    auto has_work = [this] {
      return !notices_.empty() || !retired_.empty() || drained_ || reblock_;
    };
    if (output_running_) {
      notice_ready_.wait_until(lock, next_refresh, [&] { return has_work() || !output_running_; });
    } else {
      // Nothing sounds: no timeout, so the process sleeps between sounds. The play that
      // starts the output has read the settings itself.
      notice_ready_.wait(lock, [&] { return has_work() || output_running_; });
      next_refresh = std::chrono::steady_clock::now() + kSettingsRefresh;
    }
    std::vector<std::shared_ptr<Stream>> freed = std::move(retired_);
    retired_.clear();
    std::optional<Notice> notice;
    if (!notices_.empty()) {
      notice = std::move(notices_.front());
      notices_.pop_front();
    }
    const bool drained = std::exchange(drained_, false);
    const bool reblock = std::exchange(reblock_, false);
    const bool refresh = output_running_ && std::chrono::steady_clock::now() >= next_refresh;
    lock.unlock();
    freed.clear();
    // An end callback that plays again keeps the output running.
    if (notice) deliver(*notice);
    if (drained) close_output_if_drained();
    if (reblock) open_with_ring_blocks();
    if (refresh) {
      refresh_settings();
      next_refresh = std::chrono::steady_clock::now() + kSettingsRefresh;
    }
    lock.lock();
  }
}

void Engine::deliver(const Notice& notice) {
  if (notice.stream_id == 0) {
    LogLine("sound.end").add("path", notice.device_path).write();
    extra_channel_changed_.notify_all();
    return;
  }
  FSOUND_STREAMCALLBACK callback = nullptr;
  void* user = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(notice.stream_id);
    // Closed, stopped or played again since it ended: that end is no longer news.
    if (found == streams_.end() || found->second->generation != notice.generation ||
        found->second->channel >= 0) {
      return;
    }
    callback = found->second->end_callback;
    user = found->second->end_user;
  }
  LogLine("sound.end").add("path", notice.device_path).add("stream", notice.stream_id).write();
  if (callback != nullptr) callback(handle_of(notice.stream_id), nullptr, 0, user);
}

void Engine::refresh_settings() {
  DeviceConfig config = device_config();
  apply_volume_word(config.volume);
  apply_muted(muting_profile(config.sound_profile));
}

// The device's speaker has one volume control, like the handheld's: the low word sets the
// level of every channel and the high word is ignored, as the platform does for a device
// without separate left and right volume. (The programs set only the low word.)
void Engine::apply_volume_word(uint32_t word) {
  gain_left_ = volume_gain(word);
  gain_right_ = gain_left_.load();
}

void Engine::apply_muted(bool muted) { muted_ = muted; }

// ---- FSOUND ---------------------------------------------------------------------------

bool Engine::initialise(int max_channels) {
  std::lock_guard output_lock(output_mutex_);
  if (fsound_open_) return true;
  // Opened to learn the rate and that a driver works; with nothing to play it drains and
  // closes again at once.
  if (!start_output_locked(0)) {
    set_last_error(FMOD_ERR_INIT);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    max_channels_ = std::clamp(max_channels, 1, kSoftwareChannels);
    fsound_open_ = true;
  }
  LogLine("sound.init").add("rate", output_rate()).write();
  return true;
}

void Engine::close() {
  std::vector<std::shared_ptr<Stream>> closing;
  std::lock_guard output_lock(output_mutex_);
  if (!fsound_open_) return;
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, stream] : streams_) closing.push_back(std::move(stream));
    streams_.clear();
    for (int index = 0; index < kSoftwareChannels; ++index) channels_[index] = Channel{};
    fsound_open_ = false;
    idle = !channels_[kOneShotChannel].stream && !channels_[kBeepChannel].stream;
  }
  if (idle) close_output_locked();
}

std::shared_ptr<Stream> Engine::find(FSOUND_STREAM* handle) {
  auto found = streams_.find(id_of(handle));
  return found == streams_.end() ? nullptr : found->second;
}

FSOUND_STREAM* Engine::open_stream(const char* path, unsigned int mode) {
  // One line for each refusal: the path, what is wrong and, for a file that does not
  // play, the decoder's own words.
  auto refuse = [&](FMOD_ERRORS error, const char* reason, std::u16string_view device_path,
                    const std::string& detail = {}) -> FSOUND_STREAM* {
    set_last_error(error);
    LogLine line("sound.open");
    line.add("path", device_path).add("ok", false).add("error", reason);
    if (!detail.empty()) line.add("detail", detail);
    line.write();
    return nullptr;
  };
  if (path == nullptr) return refuse(FMOD_ERR_INVALID_PARAM, "no path", u"");
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) {
    return refuse(FMOD_ERR_INVALID_PARAM, "path does not convert", u"");
  }
  std::u16string device_path(wide);
  bool initialised = false;
  {
    std::lock_guard lock(mutex_);
    initialised = fsound_open_;
  }
  if (!initialised) return refuse(FMOD_ERR_UNINITIALIZED, "not initialised", device_path);
  std::optional<std::filesystem::path> host = host_path_for(device_path);
  if (!host) return refuse(FMOD_ERR_FILE_NOTFOUND, "bad path", device_path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(*host, error)) {
    return refuse(FMOD_ERR_FILE_NOTFOUND, "no such file", device_path);
  }
  if (::access(host->c_str(), R_OK) != 0) {
    return refuse(FMOD_ERR_FILE_BAD, "cannot be read", device_path, std::strerror(errno));
  }
  std::string refusal;
  FileKind kind = FileKind::other;
  std::unique_ptr<Decoder> decoder = open_sound_file(*host, refusal, kind);
  if (!decoder) {
    // The file's size beside the decoder's words, which may speak of a missing file.
    refusal += " (" + std::to_string(std::filesystem::file_size(*host, error)) + " bytes)";
    return refuse(FMOD_ERR_FILE_FORMAT, "not a sound the device plays", device_path, refusal);
  }
  std::shared_ptr<Stream> stream =
      Stream::create(std::move(decoder), (mode & FSOUND_LOOP_NORMAL) != 0);
  stream->tags = sound_file_tags(*host, kind);
  stream->device_path = device_path;
  uintptr_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!fsound_open_) {
      return refuse(FMOD_ERR_UNINITIALIZED, "closed meanwhile", device_path);
    }
    id = next_id_++;
    stream->id = id;
    streams_[id] = stream;
  }
  LogLine("sound.open").add("path", device_path).add("stream", id).add("mode", mode).write();
  return handle_of(id);
}

bool Engine::set_end_callback(FSOUND_STREAM* handle, FSOUND_STREAMCALLBACK callback, void* user) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Stream> stream = find(handle);
  if (!stream) return false;
  stream->end_callback = callback;
  stream->end_user = user;
  return true;
}

int Engine::play(int channel, FSOUND_STREAM* handle) {
  std::u16string device_path;
  int target = -1;
  {
    std::lock_guard output_lock(output_mutex_);
    // A stream that would sound alone on an output running at another rate (the output
    // draining after the last sound, or opened by FSOUND_Init) has it opened again at its
    // own rate instead of being converted. After a beep the ring's output stays as it is:
    // a ring follows at once, and reopening would delay it.
    bool reopen = false;
    {
      std::unique_lock lock(mutex_);
      std::shared_ptr<Stream> stream = fsound_open_ ? find(handle) : nullptr;
      const bool mixing = stream && device_ != 0 && mixing_locked(lock);
      const auto now = std::chrono::steady_clock::now();
      reopen = mixing && output_rate_ != stream->rate() && now >= keep_output_until_ &&
               std::none_of(channels_.begin(), channels_.end(), [&](const Channel& other) {
                 return other.stream && other.stream != stream && !other.paused;
               });
    }
    if (reopen) close_device_locked();
    // A play refused after that closing leaves nothing sounding: the output closes fully,
    // as after a drain.
    auto refuse = [&](std::unique_lock<std::mutex>& lock, FMOD_ERRORS error) {
      if (error != FMOD_ERR_NONE) set_last_error(error);
      lock.unlock();
      if (reopen) close_output_locked();
      return -1;
    };
    // The stream goes on its channel before the output starts, so that a starting output's
    // first block already carries it.
    std::unique_lock lock(mutex_);
    if (!fsound_open_) return refuse(lock, FMOD_ERR_UNINITIALIZED);
    std::shared_ptr<Stream> stream = find(handle);
    if (!stream) return refuse(lock, FMOD_ERR_NONE);
    if (stream->channel >= 0) channels_[stream->channel] = Channel{};
    stream->channel = -1;
    if (channel == FSOUND_FREE) {
      for (int index = 0; index < max_channels_ && target < 0; ++index) {
        if (!channels_[index].stream) target = index;
      }
    } else if (channel >= 0 && channel < max_channels_) {
      target = channel;
      if (std::shared_ptr<Stream>& other = channels_[target].stream) {
        other->channel = -1;
        ++other->generation;
      }
    }
    if (target < 0) {
      return refuse(lock, channel == FSOUND_FREE ? FMOD_ERR_CHANNEL_ALLOC : FMOD_ERR_INVALID_PARAM);
    }
    // On a running output the stream converts to its rate; an output that opens for it
    // runs at the stream's own.
    if (!stream->set_output_rate(device_ != 0 ? output_rate_ : stream->rate())) {
      return refuse(lock, FMOD_ERR_PLAY);
    }
    stream->restart();
    ++stream->generation;
    stream->channel = target;
    channels_[target] = Channel{stream, false};
    // Counted again from here, so that the drain is reported again even if the stream is
    // stopped before the mixer sees it.
    silent_blocks_ = 0;
    device_path = stream->device_path;
    const int wanted_rate = stream->rate();
    lock.unlock();
    if (!start_output_locked(wanted_rate)) {
      lock.lock();
      if (stream->channel == target) channels_[target] = Channel{};
      stream->channel = -1;
      ++stream->generation;
      set_last_error(FMOD_ERR_PLAY);
      return -1;
    }
  }
  LogLine("sound.play")
      .add("path", device_path)
      .add("slot", target)
      .add("stream", id_of(handle))
      .write();
  return target;
}

bool Engine::stop(FSOUND_STREAM* handle) {
  std::u16string device_path;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Stream> stream = find(handle);
    if (!stream) return false;
    if (stream->channel >= 0) channels_[stream->channel] = Channel{};
    stream->channel = -1;
    ++stream->generation;
    device_path = stream->device_path;
  }
  LogLine("sound.stop").add("path", device_path).add("stream", id_of(handle)).write();
  return true;
}

bool Engine::close_stream(FSOUND_STREAM* handle) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    stream = find(handle);
    if (!stream) return false;
    streams_.erase(stream->id);
    if (stream->channel >= 0) channels_[stream->channel] = Channel{};
    stream->channel = -1;
  }
  LogLine("sound.close").add("path", stream->device_path).add("stream", stream->id).write();
  return true;
}

bool Engine::set_paused(int channel, bool paused) {
  auto targets = [&](int index) {
    return (channel == FSOUND_ALL || channel == index) && channels_[index].stream;
  };
  bool changed = false;
  {
    std::lock_guard output_lock(output_mutex_);
    bool resumes = false;
    int resumed_rate = 0;
    {
      std::lock_guard lock(mutex_);
      for (int index = 0; index < kSoftwareChannels; ++index) {
        if (!paused && targets(index) && channels_[index].paused) {
          if (!resumes) resumed_rate = channels_[index].stream->rate();
          resumes = true;
        }
      }
    }
    // The output closes while every channel is paused; a resumed one needs it again.
    if (resumes && !start_output_locked(resumed_rate)) {
      set_last_error(FMOD_ERR_PLAY);
      return false;
    }
    std::lock_guard lock(mutex_);
    for (int index = 0; index < kSoftwareChannels; ++index) {
      if (targets(index)) {
        channels_[index].paused = paused;
        changed = true;
      }
    }
    if (resumes) silent_blocks_ = 0;
  }
  LogLine("sound.pause").add("slot", channel).add("paused", paused).write();
  return changed || channel == FSOUND_ALL;
}

bool Engine::tag_count(FSOUND_STREAM* handle, int* count) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Stream> stream = find(handle);
  if (!stream || count == nullptr) return false;
  *count = static_cast<int>(stream->tags.size());
  return true;
}

bool Engine::tag_field(FSOUND_STREAM* handle, int index, int* type, char** name, void** value,
                       int* length) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Stream> stream = find(handle);
  if (!stream || index < 0 || static_cast<size_t>(index) >= stream->tags.size()) return false;
  // The fields are made at the open and never change, so the pointers hold until the
  // stream is released.
  TagField& field = stream->tags[static_cast<size_t>(index)];
  if (type != nullptr) *type = field.type;
  if (name != nullptr) *name = field.name.data();
  if (value != nullptr) *value = field.bytes.data();
  if (length != nullptr) *length = field.length();
  return true;
}

// ---- PlaySound and the beep -----------------------------------------------------------

bool Engine::play_on_extra_channel(int channel, std::unique_ptr<Decoder> decoder,
                                   const std::u16string& device_path, bool wait) {
  std::shared_ptr<Stream> replaced;
  std::shared_ptr<Stream> playing;  // held, so that its address cannot be reused meanwhile
  bool failed = false;
  {
    std::lock_guard output_lock(output_mutex_);
    std::shared_ptr<Stream> stream = Stream::create(std::move(decoder), false);
    if (!stream || !start_output_locked(stream->rate())) return false;
    std::lock_guard lock(mutex_);
    if (!stream->set_output_rate(output_rate_)) {
      failed = true;
    } else {
      stream->device_path = device_path;
      replaced = std::move(channels_[channel].stream);
      channels_[channel] = Channel{stream, false};
      stream->channel = channel;
      silent_blocks_ = 0;  // see play()
      playing = stream;
    }
  }
  // Had the output just opened for it, the mixer drains and closes it again.
  if (failed) return false;
  extra_channel_changed_.notify_all();
  replaced.reset();
  // The notifier ends the wait, so on its own thread (an end callback) the call cannot wait.
  if (wait && std::this_thread::get_id() != notifier_thread_.load()) {
    std::unique_lock lock(mutex_);
    extra_channel_changed_.wait(lock, [&] { return channels_[channel].stream != playing; });
  }
  return true;
}

bool Engine::play_once(const std::u16string& device_path, bool wait) {
  std::optional<std::filesystem::path> host = host_path_for(device_path);
  std::string refusal = "no such file";
  FileKind kind = FileKind::other;
  std::unique_ptr<Decoder> decoder = host ? open_sound_file(*host, refusal, kind) : nullptr;
  const bool decoded = decoder != nullptr;
  bool ok =
      decoded && play_on_extra_channel(kOneShotChannel, std::move(decoder), device_path, wait);
  LogLine line("sound.playsound");
  line.add("path", device_path).add("ok", ok);
  if (!decoded) line.add("detail", refusal);
  line.write();
  return ok;
}

void Engine::stop_once() {
  std::shared_ptr<Stream> stopped;
  {
    std::lock_guard lock(mutex_);
    stopped = std::move(channels_[kOneShotChannel].stream);
    channels_[kOneShotChannel] = Channel{};
  }
  extra_channel_changed_.notify_all();
}

bool Engine::beep() {
  int rate = 0;
  {
    std::lock_guard output_lock(output_mutex_);
    // An output already running with long blocks (sleep music stopped for the ring, and
    // draining) is opened again with short ones once the beep has played and nothing
    // sounds: see mix().
    if (!start_output_locked(0, true)) return false;
    std::lock_guard lock(mutex_);
    rate = output_rate_;
    // The programs ring a second after their beep: the output stays running meanwhile, so
    // the ring neither waits for it to open nor for a silent first block.
    keep_output_until_ = std::chrono::steady_clock::now() + kOutputKeptAfterBeep;
  }
  bool ok = play_on_extra_channel(kBeepChannel, std::make_unique<BeepDecoder>(rate), u"", false);
  LogLine("sound.beep").add("ok", ok).write();
  // A ring follows the beep: the file decoders load while it sounds, in the background, so
  // that the wait after the beep begins with the beep.
  preload_sound_codecs();
  return ok;
}

// ---- Tests ----------------------------------------------------------------------------

StreamState Engine::stream_state(FSOUND_STREAM* handle) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Stream> stream = find(handle);
  StreamState state;
  if (!stream) return state;
  state.open = true;
  state.channel = stream->channel;
  state.playing = stream->channel >= 0;
  state.paused = state.playing && channels_[stream->channel].paused;
  state.frames_rendered = stream->frames_rendered();
  state.loops = stream->loops();
  return state;
}

int Engine::output_rate() {
  std::lock_guard lock(mutex_);
  return output_rate_;
}

bool Engine::output_running() {
  std::lock_guard lock(mutex_);
  return output_running_;
}

}  // namespace corv::sound
