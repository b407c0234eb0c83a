# Compiler settings every target of the game shares.
add_library(tr_warnings INTERFACE)
target_compile_options(tr_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(TR_WERROR)
  target_compile_options(tr_warnings INTERFACE -Werror)
endif()
# GCC 12 reports overlapping copies inside its own std::string when optimising where
# there are none (a known false positive of that version), which would fail a Release
# build with TR_WERROR; other compilers and versions keep the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tr_warnings INTERFACE -Wno-restrict)
endif()
if(TR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tr_library(NAME SOURCES... DEPS ...): one static library per source folder.
function(tr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tr_warnings ${ARG_PRIVATE_DEPS})
endfunction()
