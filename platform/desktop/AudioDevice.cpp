#include "platform/desktop/AudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace tr {

std::unique_ptr<AudioDevice> AudioDevice::open(AudioSystem& audio, std::string& error) {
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
