# Fails when the shared library publishes a symbol of fmt or spdlog, or stops
# publishing the exported exception base.
execute_process(COMMAND nm -D --defined-only -C "${LIB}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]*(fmt|spdlog)::[^\n]*" leaked "${symbols}")
if(leaked)
  list(JOIN leaked "\n" text)
  message(FATAL_ERROR "fmt or spdlog symbols exported:\n${text}")
endif()
if(NOT symbols MATCHES "typeinfo for OrvantaException")
  message(FATAL_ERROR "typeinfo for OrvantaException is not exported")
endif()
if(NOT symbols MATCHES "typeinfo for Vel::ReaderException")
  message(FATAL_ERROR "typeinfo for Vel::ReaderException is not exported")
endif()
# The protocol facade, its pieces and the protocol library's C layer are
# internal: the shared library publishes none of them.
string(REGEX MATCHALL
  "[^\n]*(VelProtocol::ProtocolFacade|VelProtocol::FacadeExports::|VelProtocol::UsbReaderFilter|VelProtocol::(BuildLibraryInfoStruct|FillLibraryBuildTexts|FormatLibraryInfoText|CopyLibraryInfoText|WriteProtocolLibraryInfoText|ListSupportedProtocols|SetLibraryInfoText))[^\n]*"
  internal "${symbols}")
if(internal)
  list(JOIN internal "\n" text)
  message(FATAL_ERROR "protocol facade or its C layer exported:\n${text}")
endif()
