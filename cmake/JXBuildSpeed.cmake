# What keeps a clean build short; included at the end of the top-level
# CMakeLists.txt, once every target is defined.
#
# Precompiled headers (JX_PCH, on by default with clang, the sanitizer and
# fuzz build's compiler). Nearly every file of the tree reads the same
# standard headers and, on the Qt side, the same Qt headers: 65,000 lines
# for an engine file, 150,000 for a Qt window's. Clang reads a precompiled
# header lazily, so a target that compiles several files parses them once:
# a Qt file under the sanitizers takes 1.7 instead of 4 CPU seconds, an
# engine file 1.7 instead of 2.6. GCC loads the whole precompiled image into
# each compilation (90 MB for the standard headers alone, 300 MB with Qt's),
# which costs as much system time as it saves, so the GCC build does without.
# Each target precompiles its own header (with its own definitions and
# options), so only targets that compile several files have one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(jx_pch_default ON)
else()
  set(jx_pch_default OFF)
endif()
option(JX_PCH "Precompile the standard, GoogleTest and Qt headers of targets that compile several files" ${jx_pch_default})
set(JX_PCH_MIN_FILES 4 CACHE STRING "Files a target compiles (unity batches counted as one) before it gets a precompiled header")

# Every target of a folder and of the folders below it.
function(jx_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    jx_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The names of the libraries whose headers a target sees: those it links and
# what they pass on (generator expressions left out). With LINKED, instead
# every library whose code ends up in the target: what each library links,
# privately too ($<LINK_ONLY:...>), and the object libraries compiled into
# it ($<TARGET_OBJECTS:...> among the sources).
function(jx_linked_names target out)
  set(linked OFF)
  if("LINKED" IN_LIST ARGN)
    set(linked ON)
  endif()
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    # (Imported targets found in a folder below are not targets here: their
    # names still count.)
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(libs)
    # The target's own libraries, and only what those pass on.
    if((t STREQUAL target OR linked) AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    if(linked AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${t} SOURCES)
      foreach(source ${sources})
        if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
          list(APPEND libs ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    foreach(lib ${libs})
      if(linked AND lib MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        list(APPEND queue ${CMAKE_MATCH_1})
      elseif(NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Unity builds of the Qt side (JX_UNITY_QT). A file of platform/, common/,
# ui/ or apps/ reads 150,000 lines of Qt and standard headers for a few
# hundred of its own, so most of its compile time goes to the headers; a
# batch of files (as the test programs are compiled, cmake/JXTesting.cmake)
# reads them once. The libraries and programs there compile in batches of
# JX_UNITY_TESTS_BATCH files; a file that keeps a helper of the same name as
# another file's in an anonymous namespace is compiled on its own, and so
# are the libraries where many files do. The input method's library
# (JXInputCore) is batched too: its files' local helpers have names of
# their own.
option(JX_UNITY_QT "Compile the Qt side's libraries and programs in batches (unity build)" ON)
set(JX_UNITY_QT_SKIP jx_anim_codec jx_skn jx_skn_kit)
set(JX_UNITY_QT_ALONE
  "JXIMK|platform/imk/IMKTypes.cpp"
  "JXSkinData|ui/skin/data/ZVSkinPackageGenerator.cpp"
  "JXUIDraw|ui/draw/ZVImageFunctions.cpp")
# Puts every library and program of the folders `dirs` matches (a regular
# expression over the folder below the source root) in unity batches of
# JX_UNITY_TESTS_BATCH files, except those named after it and those that
# already say how they compile.
function(jx_unity_batches dirs)
  jx_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    get_target_property(unity ${target} UNITY_BUILD)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       AND dir MATCHES "^(${dirs})(/|$)" AND NOT unity AND NOT target IN_LIST ARGN)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${JX_UNITY_TESTS_BATCH})
    endif()
  endforeach()
endfunction()

if(JX_UNITY_QT)
  jx_unity_batches("platform|common|ui|apps" ${JX_UNITY_QT_SKIP})
  foreach(entry ${JX_UNITY_QT_ALONE})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 file)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endif()

# Unity builds of the engine (JX_UNITY_ENGINE). An engine file reads 65,000
# lines of standard headers for a few hundred of its own; its layers, the
# data builders, the driver's tools, the test support, the benchmarks and
# the language-model exporter compile in batches of JX_UNITY_TESTS_BATCH
# files like the Qt side. Each file's local helpers, constants and holder
# types have names of their own and a file's macros end with it, so a batch
# compiles as its files did alone. (The front door's check compiles each
# header alone, by design.)
option(JX_UNITY_ENGINE "Compile the engine's libraries and programs in batches (unity build)" ON)
if(JX_UNITY_ENGINE)
  jx_unity_batches("engine|tools/datagen" jx_engine_front_door_check)
endif()

if(JX_PCH)
  set(jx_pch_std <algorithm> <array> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
                 <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view> <utility> <vector>)
  set(jx_pch_qt_core <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
                     <QString> <QStringList> <QVariant>)
  set(jx_pch_qt_widgets <QApplication> <QColor> <QFont> <QImage> <QMouseEvent> <QPainter> <QPushButton> <QWidget>)
  set(jx_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
  jx_all_targets(${CMAKE_SOURCE_DIR} jx_targets)
  foreach(target ${jx_targets})
    get_target_property(type ${target} TYPE)
    # (The front door's check compiles each engine header on its own, with
    # nothing read before it.)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR target STREQUAL "jx_engine_front_door_check")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources files)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
      if(batch GREATER 0)
        math(EXPR files "(${files} + ${batch} - 1) / ${batch}")
      else()
        set(files 1)
      endif()
    endif()
    if(files LESS JX_PCH_MIN_FILES)
      continue()
    endif()
    jx_linked_names(${target} linked)
    set(headers ${jx_pch_std})
    # GLib's headers (IBus, GTK) name members "signals", which Qt's keywords
    # would turn into a macro: their targets precompile no Qt header.
    set(glib OFF)
    foreach(lib ${linked})
      if(lib MATCHES "IBUS|GLIB|GTK|Fcitx")
        set(glib ON)
      endif()
    endforeach()
    if(NOT glib AND "Qt6::Core" IN_LIST linked)
      list(APPEND headers ${jx_pch_qt_core})
      if("Qt6::Widgets" IN_LIST linked)
        list(APPEND headers ${jx_pch_qt_widgets})
      endif()
    endif()
    if("GTest::gtest" IN_LIST linked)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    if("GTest::gmock" IN_LIST linked)
      list(APPEND headers <gmock/gmock.h>)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${target} PRIVATE ${headers})
    # (Without a time stamp in the precompiled header, ccache can cache the
    # files compiled with it.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
  endforeach()
endif()

# The fuzzer's coverage hooks (JX_BUILD_FUZZERS with clang): only in the
# fuzz targets and the code they link, which the fuzzer steers by. The rest
# of that build (the Qt side's programs and every test program) compiles
# without them: a fifth less compile time, two fifths smaller objects, and
# tests that run without a hook at every branch and comparison.
if(JX_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND TARGET jx_fuzzers)
  get_property(jx_fuzz_dir_targets DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz PROPERTY BUILDSYSTEM_TARGETS)
  set(jx_covered)
  foreach(target ${jx_fuzz_dir_targets})
    if(target MATCHES "_fuzzer$")
      jx_linked_names(${target} linked LINKED)
      list(APPEND jx_covered ${linked})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES jx_covered)
  foreach(target ${jx_covered})
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      get_target_property(imported ${target} IMPORTED)
      if(NOT imported AND type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endif()
  endforeach()
endif()
