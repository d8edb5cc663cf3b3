# The module graph, enforced by the compiler.
#
# Each folder under src/ is one static library. A library sees exactly the
# headers of itself and of the libraries it links: its include root is a
# folder of its own in the build tree (modules/<name>) holding one link,
# <name> -> src/<name>. So `#include "client/trace.h"` compiles only in a
# target that links `client`, directly or through a PUBLIC link, and an
# include from a lower module into a higher one fails with "No such file".
# tests/layering checks this in CTest.
set(PDSCOUT_MODULE_ROOT ${CMAKE_BINARY_DIR}/modules)

# pdscout_module(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...])
function(pdscout_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  set(root ${PDSCOUT_MODULE_ROOT}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# pdscout_tests(files...): unit tests of the module in the current folder,
# built into the one unit_tests program (see the top-level CMakeLists.txt).
function(pdscout_tests)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY PDSCOUT_TEST_SOURCES ${ARGN})
endfunction()
