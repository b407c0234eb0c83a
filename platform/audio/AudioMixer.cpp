#include "platform/audio/AudioMixer.h"

namespace tr {

AudioMixer::AudioMixer(std::string name) : Asset(std::move(name)) { add_group("Master"); }

AudioMixerGroup& AudioMixer::add_group(const std::string& path) {
  const auto slash = path.rfind('/');
  auto group = std::make_shared<AudioMixerGroup>(slash == std::string::npos ? path : path.substr(slash + 1), path);
  AudioMixerGroup& ref = *group;
  groups_.push_back(std::move(group));
  return ref;
}

std::vector<AudioMixerGroup*> AudioMixer::find_groups(std::string_view path) const {
  std::vector<AudioMixerGroup*> out;
  for (const auto& g : groups_) {
    const std::string& p = g->path();
    const bool tail = p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                      p[p.size() - path.size() - 1] == '/';
    if (p == path || tail) {
      out.push_back(g.get());
    }
  }
  return out;
}

}  // namespace tr
