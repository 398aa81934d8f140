# Precompiled headers: the Qt, standard-library and GoogleTest headers that
# nearly every source includes are parsed once per kind of target instead of
# once per source (about a quarter of a clean build's compile time).
#
# There are four kinds, each made by a small target of its own and reused by
# every target of that kind (REUSE_FROM needs the same compile options, so
# the makers take the options of quorvane_defaults):
#   core      Qt Core and the standard library (libraries, command line, benches)
#   widgets   core + Qt Gui and Widgets (targets that link Qt6::Widgets)
#   test      core + GoogleTest (test programs)
#   guitest   widgets + GoogleTest (widget test programs)
# Qt Sql is in none of them, so that a front end still has to include (and
# so be seen to use) it, and Qt Test neither, because its headers depend on
# a definition that differs per test folder.
#
# A source that forgets an include of its own still compiles with them; a
# build with -DQUORVANE_PCH=OFF shows it.

option(QUORVANE_PCH "Precompile the common Qt, standard and GoogleTest headers" ON)

# ccache caches a source compiled with a precompiled header only when its
# sloppiness takes in pch_defines and time_macros; scripts/build makes ccache
# the launcher, and this adds them to whatever the user's ccache sets.
if(QUORVANE_PCH AND NOT QUORVANE_FUZZ AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
                  OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "," ";" sloppiness "${sloppiness}")
  list(APPEND sloppiness pch_defines time_macros)
  list(REMOVE_DUPLICATES sloppiness)
  list(JOIN sloppiness "," sloppiness)
  # A normal variable: each target's launcher starts from it, the cached
  # value stays what the user chose.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${sloppiness}
                                  ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(QUORVANE_PCH_CORE
    <algorithm> <atomic> <cstdint> <functional> <map> <memory> <optional> <set>
    <string> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile>
    <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QLocale>
    <QMap> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QString>
    <QStringList> <QTemporaryDir> <QThread> <QTimer> <QVariant>)
set(QUORVANE_PCH_WIDGETS
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView>
    <QImage> <QLabel> <QLineEdit> <QMenu> <QPlainTextEdit> <QPushButton> <QTabWidget>
    <QToolButton> <QTreeView> <QVBoxLayout> <QWidget>)
set(QUORVANE_PCH_TEST <gtest/gtest.h>)

# Makes the target that compiles the headers of one kind.
function(quorvane_pch_maker kind)
  set(maker quorvane_pch_${kind})
  set(source ${CMAKE_BINARY_DIR}/quorvane_pch/${kind}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The object that makes the ${kind} precompiled headers.\n")
  add_library(${maker} OBJECT ${source})
  target_link_libraries(${maker} PRIVATE ${ARGN})
  target_compile_options(${maker} PRIVATE -Wall -Wextra)
  set_target_properties(${maker} PROPERTIES AUTOMOC OFF AUTORCC OFF)
endfunction()

# The kind of a target: whether it links (directly or through the libraries
# it links) Qt6::Widgets and GoogleTest.
function(quorvane_pch_links target out_widgets out_test)
  set(pending ${target})
  set(seen)
  set(widgets OFF)
  set(test OFF)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt6::Widgets")
      set(widgets ON)
    elseif(item MATCHES "^GTest::")
      set(test ON)
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    set(links)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(list_ links interface)
      if(${list_})
        list(APPEND pending ${${list_}})
      endif()
    endforeach()
  endwhile()
  set(${out_widgets} ${widgets} PARENT_SCOPE)
  set(${out_test} ${test} PARENT_SCOPE)
endfunction()

# Gives every target made through quorvane_defaults the headers of its kind.
# Called once, after every target exists.
function(quorvane_precompiled_headers)
  if(NOT QUORVANE_PCH OR QUORVANE_FUZZ)
    return()
  endif()
  quorvane_pch_maker(core Qt6::Core)
  target_precompile_headers(quorvane_pch_core PRIVATE ${QUORVANE_PCH_CORE})
  quorvane_pch_maker(widgets Qt6::Widgets)
  target_precompile_headers(quorvane_pch_widgets PRIVATE ${QUORVANE_PCH_CORE}
                            ${QUORVANE_PCH_WIDGETS})
  if(TARGET GTest::gtest)
    quorvane_pch_maker(test Qt6::Core GTest::gtest)
    target_precompile_headers(quorvane_pch_test PRIVATE ${QUORVANE_PCH_CORE}
                              ${QUORVANE_PCH_TEST})
    quorvane_pch_maker(guitest Qt6::Widgets GTest::gtest)
    target_precompile_headers(quorvane_pch_guitest PRIVATE ${QUORVANE_PCH_CORE}
                              ${QUORVANE_PCH_WIDGETS} ${QUORVANE_PCH_TEST})
  endif()

  get_property(targets GLOBAL PROPERTY QUORVANE_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()  # C only (the preloaded shim)
    endif()
    quorvane_pch_links(${target} widgets test)
    if(widgets)
      set(kind widgets)
    else()
      set(kind core)
    endif()
    if(test)
      if(widgets)
        set(kind guitest)
      else()
        set(kind test)
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM quorvane_pch_${kind})
  endforeach()
endfunction()
