/*
 * Mirrors CPU textures into GL textures, keyed by the texture's address and kept current by its
 * revision. get() finds or makes the entry, uploads when the revisions differ and returns the GL
 * name; a weak pointer tells a reused address from the same texture. Copies no longer wanted pass
 * through retired_ before they are freed.
 */
#include "platform/desktop/GlTextureCache.h"

#include <GL/glcorearb.h>

namespace tr {

GlTextureCache::GlTextureCache() : white_(make_texture()) {
  const std::uint8_t texel[4] = {255, 255, 255, 255};
  gl.BindTexture(GL_TEXTURE_2D, white_.id());
  set_linear_clamped_sampling();
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
}

glapi::Uint GlTextureCache::get(const Texture& texture) {
  if (texture.empty()) {
    return white();
  }
  auto [it, inserted] = entries_.try_emplace(&texture);
  Entry& entry = it->second;
  // The same address may now hold a different texture: the old one was freed.
  if (!inserted && entry.alive.expired()) {
    // Parked, not freed, since a frame being drawn may still bind it. Counting the entry as
    // inserted gives it a new GL texture, which no such frame reads, so before_change_ is not run.
    retired_.push_back(std::move(entry.texture));
    entry = Entry{};
    inserted = true;
  }
  if (inserted) {
    entry.alive = texture.weak();
    entry.texture = make_texture();
  }
  if (entry.revision == texture.revision()) {
    return entry.texture.id();
  }
  if (!inserted && before_change_) {
    before_change_();
  }
  ++uploads_;
  gl.BindTexture(GL_TEXTURE_2D, entry.texture.id());
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows are stored bottom first, which is how GL takes them.
  const void* data = texture.texels().data();
  // An equal size reuses the storage; a new entry is 0 x 0 and so allocates.
  if (entry.width == texture.width() && entry.height == texture.height()) {
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA, GL_UNSIGNED_BYTE, data);
  } else {
    set_linear_clamped_sampling();
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    entry.width = texture.width();
    entry.height = texture.height();
  }
  entry.revision = texture.revision();
  return entry.texture.id();
}

void GlTextureCache::collect() {
  // Emptied before the loop, so copies retired below last until the next call.
  retired_.clear();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.alive.expired()) {
      retired_.push_back(std::move(it->second.texture));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tr
