# AUTOMOC reruns when a file it already read changes, not when a file is
# added: a new Q_OBJECT header that arrives alone (a pull, a rebase) would
# get no moc, and the link would miss its vtable. A list of the target's
# sources, rewritten only when it changes, makes every addition rerun it.
function(tavorn_autogen_follows_sources target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" listed "${sources}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listed}\n" @ONLY)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()

# Every library is made of the sources found under its folders, so adding a
# file needs no edit here (CONFIGURE_DEPENDS re-globs on the next build).
#
# Layers are shared libraries: each of the many test programs links them
# instead of holding its own copy of the application, which keeps links
# short and the build folder small.
#
# INCLUDES names the folders under src/ whose headers the library may
# include (its own folders are always allowed). The build checks every
# source's #include lines against them before compiling, so a lower layer
# that reaches up fails the build even where the linker would not notice
# (an inline function, a header-only type).
function(tavorn_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;INCLUDES" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// ${name} has no sources yet\n")
    list(APPEND sources ${placeholder})
  endif()
  add_library(${name} SHARED ${sources})
  install(TARGETS ${name})
  tavorn_autogen_follows_sources(${name} "${sources}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})

  if(ARG_INCLUDES)
    set(checked ${sources})
    list(FILTER checked INCLUDE REGEX "\\.(cpp|h)$")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.stamp)
    set(allowed ${ARG_DIRS} ${ARG_INCLUDES})
    string(REPLACE ";" "," allowed "${allowed}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.txt)
    string(REPLACE ";" "\n" listed "${checked}")
    file(WRITE ${list_file} "${listed}\n")
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=${name} -DALLOWED=${allowed}
              -DSOURCES=${list_file} -DSTAMP=${stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
      DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
      COMMENT "Checking the includes of ${name}"
      VERBATIM)
    add_custom_target(${name}_layers DEPENDS ${stamp})
    add_dependencies(${name} ${name}_layers)
  endif()
endfunction()

# A narrower include rule inside a library: the sources under `src/<dir>`
# whose names match GLOB (say "app/*.h") may include only the folders in
# ALLOWED, checked by cmake/CheckLayers.cmake before the library compiles.
function(tavorn_include_rule target rule)
  cmake_parse_arguments(ARG "" "" "GLOB;ALLOWED" ${ARGN})
  set(checked)
  foreach(pattern IN LISTS ARG_GLOB)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(APPEND checked ${found})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rule}.stamp)
  string(REPLACE ";" "," allowed "${ARG_ALLOWED}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rule}.txt)
  string(REPLACE ";" "\n" listed "${checked}")
  file(WRITE ${list_file} "${listed}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLIBRARY=${rule} (${target})" -DALLOWED=${allowed}
            -DSOURCES=${list_file} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${rule}"
    VERBATIM)
  add_custom_target(${target}_${rule} DEPENDS ${stamp})
  add_dependencies(${target} ${target}_${rule})
endfunction()
