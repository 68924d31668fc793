# Unity builds: each target's sources compile in batches of INKTHISTLE_UNITY_BATCH files, so the headers
# (Qt, GoogleTest, the standard library, our own templates) are parsed and instantiated once a batch rather
# than once a file. INKTHISTLE_UNITY=OFF builds file by file.
#
# A source that explicitly instantiates a whole class template ("template class X<...>;") compiles on its
# own: in a batch it would also instantiate, for every format, the members that the files before it define
# for some formats only.

# inkthistle_unity_sources(<target>): marks the target's explicit-instantiation sources to compile alone.
function(inkthistle_unity_sources target)
  if(NOT INKTHISTLE_UNITY OR NOT TARGET ${target})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(alone)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    if(NOT EXISTS "${source}")
      continue()
    endif()
    file(STRINGS "${source}" instantiations REGEX "^template (class|struct) ")
    if(instantiations)
      list(APPEND alone "${source}")
    endif()
  endforeach()
  if(alone)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# inkthistle_unity_all(<dir>): the same for every target defined in <dir> and the folders below it.
function(inkthistle_unity_all dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    inkthistle_unity_sources(${target})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    inkthistle_unity_all("${subdir}")
  endforeach()
endfunction()
