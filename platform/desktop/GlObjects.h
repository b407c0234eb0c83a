#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/desktop/GlFunctions.h"

namespace tr {

namespace glapi {
void delete_buffer(Uint id);
void delete_vertex_array(Uint id);
void delete_texture(Uint id);
void delete_framebuffer(Uint id);
void delete_renderbuffer(Uint id);
void delete_program(Uint id);
}  // namespace glapi

// Owns one GL object name of a kind and deletes it when it goes; move-only. GL objects
// must go while their context is current: the renderer owning them is destroyed
// before the window's context.
template <void (*Delete)(glapi::Uint)>
class GlObject {
 public:
  GlObject() = default;
  explicit GlObject(glapi::Uint id) : id_(id) {}
  ~GlObject() { reset(); }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  void reset() {
    if (id_ != 0) {
      Delete(id_);
      id_ = 0;
    }
  }
  [[nodiscard]] glapi::Uint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  glapi::Uint id_ = 0;
};

using GlBuffer = GlObject<glapi::delete_buffer>;
using GlVertexArray = GlObject<glapi::delete_vertex_array>;
using GlTexture = GlObject<glapi::delete_texture>;
using GlFramebuffer = GlObject<glapi::delete_framebuffer>;
using GlRenderbuffer = GlObject<glapi::delete_renderbuffer>;
using GlProgram = GlObject<glapi::delete_program>;

[[nodiscard]] GlBuffer make_buffer();
[[nodiscard]] GlVertexArray make_vertex_array();
[[nodiscard]] GlTexture make_texture();
// Filters the bound 2D texture bilinearly and clamps its coordinates at the edges.
void set_linear_clamped_sampling();
[[nodiscard]] GlFramebuffer make_framebuffer();
[[nodiscard]] GlRenderbuffer make_renderbuffer();

// Compiles and links a program from GLSL 3.30 sources, binding the named vertex
// attributes to their indices first. An empty program (logged with the compiler's
// message) when either stage fails: a renderer bug, never bad game data.
[[nodiscard]] GlProgram make_program(std::string_view label, std::string_view vertex, std::string_view fragment,
                                     const std::vector<std::pair<glapi::Uint, const char*>>& attributes);

// GL takes offsets into the bound buffer in the place of pointers.
[[nodiscard]] inline const void* buffer_offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// Location of a uniform of `program`, -1 when the program has none of that name (the
// GL then ignores writes to it).
[[nodiscard]] glapi::Int uniform(const GlProgram& program, const char* name);
// Writes a uniform of the bound program.
void set_uniform(glapi::Int location, const Vec3& value);
void set_uniform(glapi::Int location, const glm::mat4& value);

}  // namespace tr
