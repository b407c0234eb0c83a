#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Ref.h"

namespace tr {

// A group of the mixer; sources routed to it share its volume and mute, and those of
// every group above it on its path ("Master/Driving" sits under "Master").
class AudioMixerGroup final : public Asset {
 public:
  AudioMixerGroup(std::string name, std::string path) : Asset(std::move(name)), path_(std::move(path)) {}
  [[nodiscard]] const std::string& path() const { return path_; }
  // The group one level up the path, when the mixer has it; null for the top.
  [[nodiscard]] AudioMixerGroup* parent() const { return parent_.get(); }
  // Gain a source routed here gets: the volumes along the path multiplied, 0 when any
  // group on it is muted.
  [[nodiscard]] float effective_volume() const;

  float volume = 1.0F;
  bool mute = false;

 private:
  friend class AudioMixer;
  std::string path_;
  Ref<AudioMixerGroup> parent_;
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
