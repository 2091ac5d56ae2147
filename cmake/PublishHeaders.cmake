# Include paths that follow the layers. Sources include headers by their path from the project
# root ("data/Error.h"), but no target puts the project root on an include path: each library
# gets a folder of its own in the build tree that holds one forwarding header per header of
# that library, and only that folder is published. A library's sources therefore find their
# own headers and those of the libraries they link, and nothing else: a header of a layer above
# is "No such file or directory".
#
# vetrana_publish_headers(<target> [INTERNAL <header>...])
#   Every header among the target's sources is published, except the INTERNAL ones (paths
#   relative to the calling folder), which only the target's own sources see. The forwards
#   are written once the whole project is read, so sources added later count too.
function(vetrana_publish_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 P "" "" "INTERNAL")
  set(internal)
  foreach(header IN LISTS P_INTERNAL)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND internal ${header})
  endforeach()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  target_include_directories(${target} PUBLIC ${root}/public PRIVATE ${root}/internal)
  # A deferred call reads its arguments when it runs: hand it the values of now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
    CALL vetrana_write_header_forwards [[${target}]] [[${root}]] [[${internal}]])")
endfunction()

function(vetrana_write_header_forwards target root internal)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(written)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE header)
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(header IN_LIST internal)
      list(REMOVE_ITEM internal ${header})
      set(forward ${root}/internal/${relative})
    else()
      set(forward ${root}/public/${relative})
    endif()
    # Written only when it changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${forward} CONTENT "#include \"${header}\"\n")
    list(APPEND written ${forward})
  endforeach()
  if(internal)
    message(FATAL_ERROR "${target}: internal headers that are not among its sources: ${internal}")
  endif()

  # A header taken out of the target must not stay reachable through an old forward.
  file(GLOB_RECURSE stale LIST_DIRECTORIES false ${root}/*)
  if(written)
    list(REMOVE_ITEM stale ${written})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
endfunction()
