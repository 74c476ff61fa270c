# Runs the system-data builders again on the text inputs of the last data
# build, into a scratch folder, and compares every output with the one the
# build installed: building twice must give identical bytes.
#   cmake -DDICTBUILD=.. -DSYSMODEL=.. -DTEXT=data-work -DBUILT=share/jxinput
#         -DOUT=scratch [-DANNEX=ON] -P rebuild_compare.cmake
foreach(var DICTBUILD SYSMODEL TEXT BUILT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

run(${DICTBUILD} pyhz ${TEXT}/pinyin_syllables.txt ${TEXT}/hanzi_readings.txt ${TEXT}/pinyin_unigram.txt
    ${TEXT}/pinyin_bigram.txt ${OUT}/ruzu_py.bin ${OUT}/ruzu_hz.bin)
run(${SYSMODEL} pack ${TEXT}/pinyin_syllables.txt ${TEXT}/grams.txt ${TEXT}/words.txt ${TEXT}/word_pairs.txt
    ${OUT}/sysmodel.bin ${TEXT}/names.txt)
run(${SYSMODEL} unzip ${OUT}/sysmodel.bin ${OUT}/ruzu_core.bin)
run(${SYSMODEL} pytip ${TEXT}/pinyin_syllables.txt ${TEXT}/pinyin_tips.txt ${OUT}/ruzu_pytip.bin)
set(files ruzu_py.bin ruzu_hz.bin sysmodel.bin ruzu_core.bin ruzu_pytip.bin)
if(ANNEX)
  run(${DICTBUILD} annex ${OUT}/ruzu_py.bin ${OUT}/ruzu_hz.bin ${TEXT}/char_strokes.txt ${TEXT}/char_splits.txt
      ${TEXT}/component_letters.txt ${OUT}/ruzu_annex.bin ${OUT}/annex_log.txt)
  list(APPEND files ruzu_annex.bin)
endif()

foreach(name ${files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${BUILT}/${name} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} differs between two builds from the same text")
  endif()
  message(STATUS "${name}: identical")
endforeach()
file(REMOVE_RECURSE ${OUT})
