# Where `cmake --install` puts the programs and what they need, in the
# GNUInstallDirs places. The libraries are the programs' own, not a public
# development package: they go to <libdir>/quorvane, and the programs find
# them relative to their own location, so an installed tree works wherever
# its prefix is.
#
# Included before the targets are made (the run path is a property every
# target takes when it is created); quorvane_install_layout() at the end of
# the top CMakeLists adds the rules.

include(GNUInstallDirs)

set(QUORVANE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quorvane)
set(QUORVANE_APP_ID org.quorvane.Quorvane)
set(QUORVANE_RELEASE_DATE 2026-12-13)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${QUORVANE_INSTALL_LIBDIR};$ORIGIN")

# Every shared library made below the given source folders.
function(quorvane_shared_libraries out)
  set(result)
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND result ${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(subdirs)
      quorvane_shared_libraries(below ${subdirs})
      list(APPEND result ${below})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets `out` to TRUE when the target links a shared library of the project,
# directly or through a static one: only then has its build a run path that
# the installation can rewrite.
function(quorvane_links_own_shared target out)
  set(found FALSE)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(item IN LISTS links)
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(imported)
      continue()
    elseif(type STREQUAL "SHARED_LIBRARY")
      set(found TRUE)
    elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      quorvane_links_own_shared(${item} below)
      if(below)
        set(found TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quorvane_install_layout)
  # The test, benchmark and fuzz folders are left out: nothing of them ships.
  set(shipped TextExtractor SDK controls app)
  list(TRANSFORM shipped PREPEND ${PROJECT_SOURCE_DIR}/)
  quorvane_shared_libraries(libraries ${shipped})
  foreach(library IN LISTS libraries)
    # A library that needs only system libraries has no run path to rewrite.
    quorvane_links_own_shared(${library} needs)
    if(NOT needs)
      set_target_properties(${library} PROPERTIES INSTALL_RPATH "")
    endif()
  endforeach()
  install(TARGETS ${libraries} LIBRARY DESTINATION ${QUORVANE_INSTALL_LIBDIR} NAMELINK_SKIP)

  # The upgrade scripts ship inside the SDK as well (copied to <base>/dati
  # at the first start); these copies are for reading and for running by
  # hand on a server.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/dati/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane/dati)

  set(desktop ${PROJECT_SOURCE_DIR}/app/gui/desktop)
  install(FILES ${desktop}/${QUORVANE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${desktop}/${QUORVANE_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(${desktop}/${QUORVANE_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/${QUORVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${QUORVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()
