/*
 * Makes and deletes the GL objects behind the move-only GlObject handles, and builds shader
 * programs from source. The delete functions are the template arguments of the handle types, so a
 * handle that goes ends in one of them, while the make functions generate a single name and wrap
 * it at once. make_program compiles two stages, fixes the attribute indices and links, reporting a
 * failure and returning an empty handle. It all calls through the global gl, so the entry points
 * must be loaded and the context current, for deletion as well.
 */
#include "platform/desktop/GlObjects.h"

#include <GL/glcorearb.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace glapi {
// A plain function is needed for each kind because GlObject takes its deleter as a template
// argument, which must be known at compile time, while the pointers in gl are filled in at run
// time. GlObject::reset() skips the name 0, so these get names that were really generated. Taking
// the address of the parameter works because the GL reads the array during the call.
void delete_buffer(Uint id) { gl.DeleteBuffers(1, &id); }
void delete_vertex_array(Uint id) { gl.DeleteVertexArrays(1, &id); }
void delete_texture(Uint id) { gl.DeleteTextures(1, &id); }
void delete_framebuffer(Uint id) { gl.DeleteFramebuffers(1, &id); }
void delete_renderbuffer(Uint id) { gl.DeleteRenderbuffers(1, &id); }
// Unlike the other kinds, programs are deleted one at a time and by value. If the program is still
// in use, the GL puts off the deletion until it no longer is.
void delete_program(Uint id) { gl.DeleteProgram(id); }
}  // namespace glapi

// The GL gives out just a name here; the buffer gets its storage once it is bound and filled.
// Should the call fail, id stays 0 and the handle is empty.
GlBuffer make_buffer() {
  GLuint id = 0;
  gl.GenBuffers(1, &id);
  return GlBuffer(id);
}

// Vertex array objects are not shared between GL contexts, even those that share buffers and
// textures, so this must run in the context that will draw with the result.
GlVertexArray make_vertex_array() {
  GLuint id = 0;
  gl.GenVertexArrays(1, &id);
  return GlVertexArray(id);
}

// A new texture's default minifying filter expects mipmaps. Until its sampling is set, or its
// mipmaps exist, a texture with just its first level is incomplete and does not sample properly.
GlTexture make_texture() {
  GLuint id = 0;
  gl.GenTextures(1, &id);
  return GlTexture(id);
}

// Changes the texture bound to the active unit, so the caller binds it first. The settings belong
// to the texture and stay with it after it is unbound.
void set_linear_clamped_sampling() {
  // A filter without mipmaps reads the base level alone, which makes a texture with one level
  // complete.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Without clamping, bilinear filtering at a border would blend in texels from the opposite edge,
  // because the default is to repeat.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Like vertex arrays, framebuffer objects belong to the one context that made them. The new one
// has no attachments, so it cannot be drawn to yet.
GlFramebuffer make_framebuffer() {
  GLuint id = 0;
  gl.GenFramebuffers(1, &id);
  return GlFramebuffer(id);
}

// Has neither size nor format until RenderbufferStorage is called on it while bound.
GlRenderbuffer make_renderbuffer() {
  GLuint id = 0;
  gl.GenRenderbuffers(1, &id);
  return GlRenderbuffer(id);
}

namespace {

// A compiled shader stage; deleted once linked into its program.
struct Stage {
  // Stays 0 until compile() creates the shader, as happens to the fragment stage when the vertex
  // stage fails; the destructor then has nothing to delete.
  GLuint id = 0;
  // Runs on every way out of make_program, failed ones included. A shader still attached to a
  // program is merely marked for deletion by the GL and goes once that program does, so the linked
  // program is unharmed.
  ~Stage() {
    if (id != 0) {
      gl.DeleteShader(id);
    }
  }
};

// The shader's name is stored in the caller's Stage before anything can fail, so a stage that does
// not compile is deleted there too. The result tells whether the stage can be linked.
bool compile(Stage& stage, GLenum kind, std::string_view source, std::string_view label) {
  stage.id = gl.CreateShader(kind);
  const GLchar* text = source.data();
  // The length is passed explicitly because a string_view need not end in a null character, which
  // the GL would otherwise look for.
  const auto length = static_cast<GLint>(source.size());
  gl.ShaderSource(stage.id, 1, &text, &length);
  gl.CompileShader(stage.id);
  GLint ok = 0;
  gl.GetShaderiv(stage.id, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) {
    return true;
  }
  // The length the GL reports counts the terminating null: a log of 119 characters gives 120. It
  // is 0 when there is no log.
  GLint log_length = 0;
  gl.GetShaderiv(stage.id, GL_INFO_LOG_LENGTH, &log_length);
  // At least one character is allotted, so a log length of 0 still gives a valid one-character
  // buffer.
  std::string message(static_cast<std::size_t>(std::max(log_length, 1)), '\0');
  gl.GetShaderInfoLog(stage.id, log_length, nullptr, message.data());
  // The wording knows two kinds of stage: whatever is not a vertex shader is reported as a
  // fragment shader.
  report_error("renderer", label, (kind == GL_VERTEX_SHADER ? " vertex" : " fragment"),
               " shader does not compile: ", message);
  return false;
}

}  // namespace

// The label serves the error reports alone. Each failure returns an empty handle, which callers
// can test as a bool and which uniform() accepts.
GlProgram make_program(std::string_view label, std::string_view vertex, std::string_view fragment,
                       const std::vector<std::pair<glapi::Uint, const char*>>& attributes) {
  Stage vs;
  Stage fs;
  // The second compile is skipped when the first fails, so errors in both stages show up one at a
  // time.
  if (!compile(vs, GL_VERTEX_SHADER, vertex, label) || !compile(fs, GL_FRAGMENT_SHADER, fragment, label)) {
    return {};
  }
  // The handle owns the program from here on, so the early return after a failed link deletes it.
  GlProgram program(gl.CreateProgram());
  gl.AttachShader(program.id(), vs.id);
  gl.AttachShader(program.id(), fs.id);
  // Attribute bindings take effect at the next link. Set after LinkProgram, they would leave the
  // indices to the GL's choice, and the vertex arrays would feed the wrong inputs.
  for (const auto& [index, name] : attributes) {
    gl.BindAttribLocation(program.id(), index, name);
  }
  gl.LinkProgram(program.id());
  GLint ok = 0;
  gl.GetProgramiv(program.id(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint log_length = 0;
    gl.GetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &log_length);
    std::string message(static_cast<std::size_t>(std::max(log_length, 1)), '\0');
    gl.GetProgramInfoLog(program.id(), log_length, nullptr, message.data());
    report_error("renderer", label, " program does not link: ", message);
    return {};
  }
  return program;
}

// An empty program is answered here without asking the GL, which would raise an error for the name
// 0.
glapi::Int uniform(const GlProgram& program, const char* name) {
  return program ? gl.GetUniformLocation(program.id(), name) : -1;
}

void set_uniform(glapi::Int location, const Vec3& value) { gl.Uniform3f(location, value.x, value.y, value.z); }

// GL_FALSE means no transposing: glm stores its matrices column by column, the order the GL
// expects.
void set_uniform(glapi::Int location, const glm::mat4& value) {
  gl.UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace tr
