# Compiles the example host program, a C program, against the installed
# header as strict C99, links it with the installed libVelmora and runs its
# whole flow on the simulated SerialBinary reader: open, Init, metadata,
# configuration, supported card types, three cards delivered through the
# credential callback in order, unsubscribe, close.
foreach(var CC PREFIX LIBDIR SOURCE SIMULATOR OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()
separate_arguments(sanitize_flags UNIX_COMMAND "${FLAGS}")

execute_process(
  COMMAND "${CC}" -std=c99 -pedantic -Wall -Wextra -Werror ${sanitize_flags}
          "-I${PREFIX}/include/Velmora" "-DVELMORA_SIMULATOR_PATH=\"${SIMULATOR}\""
          "${SOURCE}" -o "${OUT}" "-L${LIBDIR}" -lVelmora "-Wl,-rpath,${LIBDIR}" -pthread
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C host did not compile against the installed header:\n${out}${err}")
endif()

execute_process(COMMAND "${OUT}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C host failed (${rc}):\n${err}")
endif()
foreach(expected "Simulated SerialBinary reader on /dev/pts/" "part number +SIM-SB-0001" "Supported card types: 2"
        "card: C0FFEE \\(24 bits\\)\ncard: 0123456789 \\(40 bits\\)\ncard: 5A5A5A5A \\(26 bits\\)\n"
        "Reader closed; 3 card\\(s\\) read")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "the C host's output lacks '${expected}'")
  endif()
endforeach()
