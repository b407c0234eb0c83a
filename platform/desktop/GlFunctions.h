/*
 * Keeps one macro table of GL entry points, TR_GL_FUNCTIONS, from which the rest is generated.
 * Each row is handed to a macro passed in as X: here that makes the members of Functions, and in
 * the .cpp the type checks and the loading. Adding an entry point therefore takes one row, whose
 * return type and parameters must agree with its official pointer type or the build stops.
 * load_functions resolves the names through a ProcLoader and writes its result only when none is
 * missing. Callers then go through the global gl, whose members are null until that has succeeded,
 * so loading has to come before the first GL call.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The OpenGL 3.3 core entry points the desktop renderer uses, loaded at run time from
// the context SDL created. This header spells the GL types with plain C++ types so it
// needs no GL header; the implementation checks at compile time that every pointer
// has exactly the type the official header gives it. The .cpp files that call GL take
// the constants (GL_TRIANGLES...) from <GL/glcorearb.h> themselves.

// The GL's fence type, declared as its own header declares it.
struct __GLsync;  // NOLINT(bugprone-reserved-identifier)

namespace tr::glapi {

using Enum = unsigned int;
using Bitfield = unsigned int;
using Uint = unsigned int;
using Int = int;
using Sizei = int;
using Boolean = unsigned char;
using Float = float;
using Double = double;
using Char = char;
using Sizeiptr = long;
using Intptr = long;
using Ubyte = unsigned char;
using Uint64 = std::uint64_t;
// A fence: the GL's own opaque handle type, named as its header names it.
using Sync = ::__GLsync*;

// X(return type, name without the gl prefix, official pointer type, parameters)
#define TR_GL_FUNCTIONS(X)                                                                                     \
  X(Enum, GetError, PFNGLGETERRORPROC, ())                                                                     \
  X(const Ubyte*, GetString, PFNGLGETSTRINGPROC, (Enum))                                                       \
  X(void, GetIntegerv, PFNGLGETINTEGERVPROC, (Enum, Int*))                                                     \
  X(void, Viewport, PFNGLVIEWPORTPROC, (Int, Int, Sizei, Sizei))                                               \
  X(void, Scissor, PFNGLSCISSORPROC, (Int, Int, Sizei, Sizei))                                                 \
  X(void, Clear, PFNGLCLEARPROC, (Bitfield))                                                                   \
  X(void, ClearColor, PFNGLCLEARCOLORPROC, (Float, Float, Float, Float))                                       \
  X(void, ClearDepth, PFNGLCLEARDEPTHPROC, (Double))                                                           \
  X(void, Enable, PFNGLENABLEPROC, (Enum))                                                                     \
  X(void, Disable, PFNGLDISABLEPROC, (Enum))                                                                   \
  X(void, DepthFunc, PFNGLDEPTHFUNCPROC, (Enum))                                                               \
  X(void, DepthMask, PFNGLDEPTHMASKPROC, (Boolean))                                                            \
  X(void, ColorMask, PFNGLCOLORMASKPROC, (Boolean, Boolean, Boolean, Boolean))                                 \
  X(void, BlendFunc, PFNGLBLENDFUNCPROC, (Enum, Enum))                                                         \
  X(void, BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, (Enum, Enum, Enum, Enum))                             \
  X(void, CullFace, PFNGLCULLFACEPROC, (Enum))                                                                 \
  X(void, FrontFace, PFNGLFRONTFACEPROC, (Enum))                                                               \
  X(void, PolygonOffset, PFNGLPOLYGONOFFSETPROC, (Float, Float))                                               \
  X(void, PixelStorei, PFNGLPIXELSTOREIPROC, (Enum, Int))                                                      \
  X(void, ReadPixels, PFNGLREADPIXELSPROC, (Int, Int, Sizei, Sizei, Enum, Enum, void*))                        \
  X(void, Finish, PFNGLFINISHPROC, ())                                                                         \
  X(void, Flush, PFNGLFLUSHPROC, ())                                                                           \
  X(void, GenBuffers, PFNGLGENBUFFERSPROC, (Sizei, Uint*))                                                     \
  X(void, DeleteBuffers, PFNGLDELETEBUFFERSPROC, (Sizei, const Uint*))                                         \
  X(void, BindBuffer, PFNGLBINDBUFFERPROC, (Enum, Uint))                                                       \
  X(void, BufferData, PFNGLBUFFERDATAPROC, (Enum, Sizeiptr, const void*, Enum))                                \
  X(void, BufferSubData, PFNGLBUFFERSUBDATAPROC, (Enum, Intptr, Sizeiptr, const void*))                        \
  X(void, GenVertexArrays, PFNGLGENVERTEXARRAYSPROC, (Sizei, Uint*))                                           \
  X(void, DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC, (Sizei, const Uint*))                               \
  X(void, BindVertexArray, PFNGLBINDVERTEXARRAYPROC, (Uint))                                                   \
  X(void, EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, (Uint))                                   \
  X(void, VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC, (Uint, Int, Enum, Boolean, Sizei, const void*))   \
  X(void, VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC, (Uint, Uint))                                     \
  X(Uint, CreateShader, PFNGLCREATESHADERPROC, (Enum))                                                         \
  X(void, ShaderSource, PFNGLSHADERSOURCEPROC, (Uint, Sizei, const Char* const*, const Int*))                  \
  X(void, CompileShader, PFNGLCOMPILESHADERPROC, (Uint))                                                       \
  X(void, GetShaderiv, PFNGLGETSHADERIVPROC, (Uint, Enum, Int*))                                               \
  X(void, GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC, (Uint, Sizei, Sizei*, Char*))                           \
  X(void, DeleteShader, PFNGLDELETESHADERPROC, (Uint))                                                         \
  X(Uint, CreateProgram, PFNGLCREATEPROGRAMPROC, ())                                                           \
  X(void, AttachShader, PFNGLATTACHSHADERPROC, (Uint, Uint))                                                   \
  X(void, BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC, (Uint, Uint, const Char*))                          \
  X(void, LinkProgram, PFNGLLINKPROGRAMPROC, (Uint))                                                           \
  X(void, GetProgramiv, PFNGLGETPROGRAMIVPROC, (Uint, Enum, Int*))                                             \
  X(void, GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC, (Uint, Sizei, Sizei*, Char*))                         \
  X(void, DeleteProgram, PFNGLDELETEPROGRAMPROC, (Uint))                                                       \
  X(void, UseProgram, PFNGLUSEPROGRAMPROC, (Uint))                                                             \
  X(Int, GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, (Uint, const Char*))                                 \
  X(void, Uniform1i, PFNGLUNIFORM1IPROC, (Int, Int))                                                           \
  X(void, Uniform1f, PFNGLUNIFORM1FPROC, (Int, Float))                                                         \
  X(void, Uniform2f, PFNGLUNIFORM2FPROC, (Int, Float, Float))                                                  \
  X(void, Uniform3f, PFNGLUNIFORM3FPROC, (Int, Float, Float, Float))                                           \
  X(void, Uniform4f, PFNGLUNIFORM4FPROC, (Int, Float, Float, Float, Float))                                    \
  X(void, Uniform4fv, PFNGLUNIFORM4FVPROC, (Int, Sizei, const Float*))                                         \
  X(void, UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC, (Int, Sizei, Boolean, const Float*))                    \
  X(void, UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC, (Int, Sizei, Boolean, const Float*))                    \
  X(void, GenTextures, PFNGLGENTEXTURESPROC, (Sizei, Uint*))                                                   \
  X(void, DeleteTextures, PFNGLDELETETEXTURESPROC, (Sizei, const Uint*))                                       \
  X(void, BindTexture, PFNGLBINDTEXTUREPROC, (Enum, Uint))                                                     \
  X(void, ActiveTexture, PFNGLACTIVETEXTUREPROC, (Enum))                                                       \
  X(void, TexImage2D, PFNGLTEXIMAGE2DPROC, (Enum, Int, Int, Sizei, Sizei, Int, Enum, Enum, const void*))       \
  X(void, TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC, (Enum, Int, Int, Int, Sizei, Sizei, Enum, Enum, const void*)) \
  X(void, TexParameteri, PFNGLTEXPARAMETERIPROC, (Enum, Enum, Int))                                            \
  X(void, GenerateMipmap, PFNGLGENERATEMIPMAPPROC, (Enum))                                                     \
  X(void, GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC, (Sizei, Uint*))                                           \
  X(void, DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC, (Sizei, const Uint*))                               \
  X(void, BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, (Enum, Uint))                                             \
  X(void, FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC, (Enum, Enum, Enum, Uint, Int))                  \
  X(void, FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC, (Enum, Enum, Enum, Uint))                 \
  X(Enum, CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC, (Enum))                                     \
  X(void, DrawBuffer, PFNGLDRAWBUFFERPROC, (Enum))                                                             \
  X(void, ReadBuffer, PFNGLREADBUFFERPROC, (Enum))                                                             \
  X(void, GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC, (Sizei, Uint*))                                         \
  X(void, DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC, (Sizei, const Uint*))                             \
  X(void, BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC, (Enum, Uint))                                           \
  X(void, RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, (Enum, Enum, Sizei, Sizei))                       \
  X(void, DrawArrays, PFNGLDRAWARRAYSPROC, (Enum, Int, Sizei))                                                 \
  X(void, DrawElements, PFNGLDRAWELEMENTSPROC, (Enum, Sizei, Enum, const void*))                               \
  X(void, DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC, (Enum, Sizei, Enum, const void*, Sizei))      \
  X(void, DrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC, (Enum, Int, Sizei, Sizei))                        \
  X(void, BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC, (Int, Int, Int, Int, Int, Int, Int, Int, Bitfield, Enum)) \
  X(Sync, FenceSync, PFNGLFENCESYNCPROC, (Enum, Bitfield))                                                     \
  X(Enum, ClientWaitSync, PFNGLCLIENTWAITSYNCPROC, (Sync, Bitfield, Uint64))                                   \
  X(void, DeleteSync, PFNGLDELETESYNCPROC, (Sync))

// The loaded entry points; every member is null until load_functions succeeds.
struct Functions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a declarator, not an expression
#define TR_GL_MEMBER(ret, name, pfn, params) ret(*name) params = nullptr;
  // One member comes from each row: X(void, Clear, PFNGLCLEARPROC, (Bitfield)) becomes a pointer
  // named Clear, taking a Bitfield, returning void and starting as null. The parameter list
  // carries its own parentheses, so that its commas, as in Viewport's four parameters, do not
  // split it into more macro arguments. The pfn column is not used here; the .cpp compares it with
  // the member's type and casts the loaded address to it. The name column must stay without its
  // prefix, because the loader's string is made by putting "gl" in front of it.
  TR_GL_FUNCTIONS(TR_GL_MEMBER)
#undef TR_GL_MEMBER
};

// Resolves a GL entry point by its full name ("glDrawArrays"); null when missing.
using ProcLoader = void* (*)(const char* name);

// Fills `out` through `loader`; false, with the names that are missing in `missing`,
// when the context lacks any of them (the renderer then refuses to start).
[[nodiscard]] bool load_functions(ProcLoader loader, Functions& out, std::string& missing);

}  // namespace tr::glapi

namespace tr {
// The process's GL entry points, for the current context of the desktop window
// (called as gl.DrawArrays(...)).
extern glapi::Functions gl;
}  // namespace tr
