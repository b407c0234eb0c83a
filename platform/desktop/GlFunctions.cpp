#include "platform/desktop/GlFunctions.h"

#include <GL/glcorearb.h>

#include <type_traits>

namespace tr {

glapi::Functions gl;

namespace glapi {

// Every pointer type of the table is the official one: the plain C++ spellings of the
// header match the GL typedefs on this platform.
#define TR_GL_CHECK(ret, name, pfn, params)                     \
  static_assert(std::is_same_v<decltype(Functions::name), pfn>, \
                "GL entry point gl" #name " is declared with the wrong type");
TR_GL_FUNCTIONS(TR_GL_CHECK)
#undef TR_GL_CHECK

bool load_functions(ProcLoader loader, Functions& out, std::string& missing) {
  Functions loaded;
  missing.clear();
#define TR_GL_LOAD(ret, name, pfn, params)                              \
  loaded.name = reinterpret_cast<pfn>(loader("gl" #name));              \
  if (loaded.name == nullptr) {                                         \
    missing += (missing.empty() ? "" : ", ") + std::string("gl" #name); \
  }
  TR_GL_FUNCTIONS(TR_GL_LOAD)
#undef TR_GL_LOAD
  if (!missing.empty()) {
    return false;
  }
  out = loaded;
  return true;
}

}  // namespace glapi
}  // namespace tr
