#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

namespace tr {

// A group of the mixer; sources routed to it share its volume and mute.
class AudioMixerGroup final : public Asset {
 public:
  AudioMixerGroup(std::string name, std::string path) : Asset(std::move(name)), path_(std::move(path)) {}
  [[nodiscard]] const std::string& path() const { return path_; }

  float volume = 1.0F;
  bool mute = false;

 private:
  std::string path_;
};

// The sound mixer: a tree of groups addressed by '/'-separated paths from the master.
class AudioMixer final : public Asset {
 public:
  explicit AudioMixer(std::string name);
  AudioMixerGroup& add_group(const std::string& path);
  // Groups whose path is `path` or ends with "/" + path, in creation order.
  [[nodiscard]] std::vector<AudioMixerGroup*> find_groups(std::string_view path) const;
  [[nodiscard]] const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
};

}  // namespace tr
