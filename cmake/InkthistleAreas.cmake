# Areas above the raster core.
#
# An area whose types the document model holds keeps them in <area>/base/: library <area>_base, which
# includes only the core, i18n and other base libraries. Everything else of the area is library <area>,
# above the document. Link order, lower first:
#   core -> i18n -> <area>_base ... -> document -> render, brush, canvas, tools, objects, filters,
#   fileio -> ui -> app
# Lower libraries never include higher ones; where the document must reach up (the compositor, for
# instance) it calls through a hook table declared in a base library and installed by the upper one.

# The sources of <area>/<sub> (all of <area> without base/ when sub is empty).
function(_inkthistle_area_sources out area sub)
  set(dir ${PROJECT_SOURCE_DIR}/${area})
  if(sub)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${sub}/*.cpp ${dir}/${sub}/*.h)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(FILTER sources EXCLUDE REGEX "^${dir}/base/")
    # Folders that build as targets of their own (INKTHISTLE_SEPARATE_DIRS, "<area>/<folder>").
    foreach(separate ${INKTHISTLE_SEPARATE_DIRS})
      list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${separate}/")
    endforeach()
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The sources of every area of the list, each without its base/.
function(_inkthistle_group_sources out)
  set(all)
  foreach(area ${ARGN})
    _inkthistle_area_sources(sources ${area} "")
    list(APPEND all ${sources})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Links target to each library of the list that exists by now; areas not yet written are left out.
function(_inkthistle_link target)
  foreach(lib ${ARGN})
    if(TARGET ${lib} AND NOT lib STREQUAL target)
      target_link_libraries(${target} PUBLIC ${lib})
    endif()
  endforeach()
endfunction()

function(_inkthistle_add_library name sources)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  add_library(${name} STATIC ${INKTHISTLE_LIBRARY_SCOPE} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC core)
endfunction()

# inkthistle_area_base(<area> [deps...]): library <area>_base from <area>/base/.
function(inkthistle_area_base area)
  _inkthistle_area_sources(sources ${area} base)
  _inkthistle_add_library(${area}_base "${sources}")
  if(TARGET ${area}_base)
    _inkthistle_link(${area}_base ${ARGN})
  endif()
endfunction()

# inkthistle_area(<area> [deps...]): library <area> from the rest of <area>/, linked to its own base.
function(inkthistle_area area)
  _inkthistle_area_sources(sources ${area} "")
  _inkthistle_add_library(${area} "${sources}")
  if(TARGET ${area})
    _inkthistle_link(${area} ${area}_base ${ARGN})
  endif()
endfunction()

# inkthistle_area_group(<name> AREAS <area>... [DEPS <deps>...]): one library <name> from the areas (each
# without its base/), linked to the areas' base libraries and the deps; every other area's name becomes an
# alias of it, so that it can be linked and tested for by either name.
function(inkthistle_area_group name)
  cmake_parse_arguments(GROUP "" "" "AREAS;DEPS" ${ARGN})
  _inkthistle_group_sources(sources ${GROUP_AREAS})
  _inkthistle_add_library(${name} "${sources}")
  if(NOT TARGET ${name})
    return()
  endif()
  foreach(area ${GROUP_AREAS})
    _inkthistle_link(${name} ${area}_base)
    if(NOT area STREQUAL name)
      add_library(${area} ALIAS ${name})
    endif()
  endforeach()
  _inkthistle_link(${name} ${GROUP_DEPS})
endfunction()
