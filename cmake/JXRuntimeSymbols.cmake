# cmake -DNM=<nm> -DLIB=<archive> -P JXRuntimeSymbols.cmake
# Fails when the engine's runtime library defines a symbol of the console
# tools or of the system tables' builders, which belong to their own targets.
execute_process(COMMAND ${NM} -C --defined-only ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
if(NOT symbols MATCHES "py_convert_any")
  message(FATAL_ERROR "${LIB} does not define the entrance: not the engine's runtime library")
endif()
string(REGEX MATCHALL "[^\n]*(n_console::|t_sysModelPacker|t_sysModelText|t_bhBshBinMaker|t_pyHzBinMaker|BhBsh_MakeBinary|PyHz_MakeBinary)[^\n]*" found "${symbols}")
if(found)
  list(GET found 0 first)
  message(FATAL_ERROR "the runtime library holds a tool or builder symbol: ${first}")
endif()
