/*
 * Builds a group tree from path strings and works out volumes along it. add_group links a group to
 * its parent once, when it is created, so a parent has to be added before its children;
 * effective_volume then only follows those links.
 */
#include "platform/audio/AudioMixer.h"

namespace tr {

float AudioMixerGroup::effective_volume() const {
  float gain = 1.0F;
  // Paths are short; the bound only guards against a hand-made cycle.
  int depth = 0;
  for (const AudioMixerGroup* g = this; g != nullptr && depth < 64; g = g->parent(), ++depth) {
    if (g->mute) {
      return 0.0F;
    }
    gain *= g->volume;
  }
  return gain;
}

AudioMixer::AudioMixer(std::string name) : Asset(std::move(name)) { add_group("Master"); }

AudioMixerGroup& AudioMixer::add_group(const std::string& path) {
  const auto slash = path.rfind('/');
  auto group = std::make_shared<AudioMixerGroup>(slash == std::string::npos ? path : path.substr(slash + 1), path);
  if (slash != std::string::npos) {
    const std::string parent_path = path.substr(0, slash);
    for (const auto& g : groups_) {
      if (g->path() == parent_path) {
        group->parent_ = g.get();
        break;
      }
    }
  }
  AudioMixerGroup& ref = *group;
  groups_.push_back(std::move(group));
  return ref;
}

std::vector<AudioMixerGroup*> AudioMixer::find_groups(std::string_view path) const {
  std::vector<AudioMixerGroup*> out;
  for (const auto& g : groups_) {
    const std::string& p = g->path();
    // The '/' before the tail lets "Driving" match "Master/Driving" but not "Master/NightDriving".
    // The size test comes first so that the subtraction cannot wrap.
    const bool tail = p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                      p[p.size() - path.size() - 1] == '/';
    if (p == path || tail) {
      out.push_back(g.get());
    }
  }
  return out;
}

}  // namespace tr
