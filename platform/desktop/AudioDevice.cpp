#include "platform/desktop/AudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace tr {

namespace {

void ignore_alsa_error(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                       const char* /*format*/, ...) {}

void sdl_to_debug_log(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/, const char* message) {
  log_debug(std::string("sound library: ") + (message != nullptr ? message : ""));
}

// On a machine without a sound device the sound libraries print a line for each
// configuration step they try, before the game's one line that says it plays silent.
// SDL's own lines go to the game's debug log; the ALSA library, which SDL loads by
// itself, prints straight to stderr unless given an error handler, so it gets one
// that drops them. Loading it here first is what makes the handler reach the copy SDL
// loads: a library is loaded once per process. It stays loaded, as the handler must.
void quiet_sound_libraries() {
  static bool done = false;
  if (done) {
    return;
  }
  done = true;
  SDL_LogSetOutputFunction(&sdl_to_debug_log, nullptr);
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
      (void)set(&ignore_alsa_error);
    }
  }
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(AudioSystem& audio, std::string& error) {
  quiet_sound_libraries();
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  device->audio_ = &audio;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  device->subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = AudioSystem::kChannels;
  want.samples = 1024;
  want.callback = &AudioDevice::callback;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  // SDL converts to whatever the card takes; only the rate may differ from ours.
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device->device_ == 0) {
    error = std::string("no sound device: ") + SDL_GetError();
    return nullptr;
  }
  device->sample_rate_ = have.freq;
  SDL_PauseAudioDevice(device->device_, 0);
  log_info("sound: " + std::to_string(have.freq) + " Hz stereo through " +
           std::string(SDL_GetCurrentAudioDriver() != nullptr ? SDL_GetCurrentAudioDriver() : "?"));
  return device;
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::callback(void* user, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<AudioDevice*>(user);
  const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * AudioSystem::kChannels);
  auto* out = reinterpret_cast<float*>(stream);
  if (self->audio_ == nullptr || self->sample_rate_ <= 0) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  self->audio_->mix(out, frames, self->sample_rate_);
}

}  // namespace tr
