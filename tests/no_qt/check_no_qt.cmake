# cmake -DPROBE=<program> -P check_no_qt.cmake: fails when the program loads a Qt library,
# directly or through another library, or when it does not run to its end.
if(NOT EXISTS "${PROBE}")
  message(FATAL_ERROR "no probe program at '${PROBE}'")
endif()
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROBE}"
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
set(qt "")
foreach(library IN LISTS found unresolved)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "^libQt")
    list(APPEND qt "${name}")
  endif()
endforeach()
if(qt)
  message(FATAL_ERROR "sound/, exercises/ and core/ pull in Qt: ${qt}")
endif()
list(LENGTH found count)
message(STATUS "no Qt among the ${count} libraries the probe loads")
execute_process(COMMAND "${PROBE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the probe failed: ${rc}")
endif()
