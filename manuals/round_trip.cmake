# Decompiles a built manual with the real mirvoc, compiles the source again and
# requires the very same bytes. Run by CTest: cmake -DMIRVOC=... -DDATABASE=...
# -DWORK=... -P round_trip.cmake
get_filename_component(name ${DATABASE} NAME_WE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MIRVOC} --decompile ${DATABASE} -o ${WORK}/${name}.mvs
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mirvoc --decompile ${DATABASE} failed (${result})")
endif()
execute_process(COMMAND ${MIRVOC} --quiet ${WORK}/${name}.mvs -o ${WORK}/${name}.qdb
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the decompiled ${name}.mvs does not compile (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATABASE} ${WORK}/${name}.qdb
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name}: the decompiled source compiles to other bytes")
endif()
