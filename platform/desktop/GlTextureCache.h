#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/desktop/GlObjects.h"
#include "platform/render/Texture.h"

namespace tr {

// GL copies of the runtime's CPU textures. A texture is uploaded the first time it is
// drawn and again whenever its revision moves on (a brush stroke, a decoded icon);
// copies of textures that have been freed are dropped by collect().
class GlTextureCache {
 public:
  GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The GL texture name showing `texture`; the white texture for an empty one.
  [[nodiscard]] glapi::Uint get(const Texture& texture);
  [[nodiscard]] glapi::Uint get(const Texture* texture) { return texture != nullptr ? get(*texture) : white(); }
  [[nodiscard]] glapi::Uint white() const { return white_.id(); }
  // Frees the copies of textures that no longer exist. A copy goes at the second
  // collect() after its texture went (or after another texture took its address), so a
  // frame drawn on another thread in between may still bind it: the caller collects
  // only while no frame is being drawn.
  void collect();
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  // Runs before a texture the GL already holds is uploaded again: a frame drawn on
  // another thread may still read the old texels, and the front-end waits for it.
  void set_before_change(std::function<void()> before) { before_change_ = std::move(before); }
  // Counts the uploads; a context that shares the textures sees them once this one is
  // flushed after them.
  [[nodiscard]] std::uint64_t uploads() const { return uploads_; }

 private:
  struct Entry {
    std::weak_ptr<const Entity> alive;
    GlTexture texture;
    std::uint64_t revision = 0;
    int width = 0;
    int height = 0;
  };
  GlTexture white_;
  std::function<void()> before_change_;
  std::uint64_t uploads_ = 0;
  std::unordered_map<const Texture*, Entry> entries_;
  std::vector<GlTexture> retired_;  // freed by the next collect()
};

}  // namespace tr
