# Checks the dynamic symbol table of the shared library: exactly the exported C
# functions, and otherwise only members, type information and vtables of the
# exported classes of namespace Vel and of the exception base. Standard-library
# template code instantiated with the library's types, fmt, spdlog and the
# protocol, transport and common layers (the protocol library's C layer
# included) must stay local.
cmake_policy(SET CMP0057 NEW)

execute_process(COMMAND nm -D --defined-only -C "${LIB}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()

set(c_functions
  VelReader_Open Vel_Close Vel_Init Vel_RefreshMetadata Vel_GetMetadataStruct VelReader_Beep
  VelReader_GetCardData VelReader_GetBeeperVolume VelReader_SetBeeperVolume
  VelReader_WriteSmartCardConfigurationToReader VelReader_ReadSmartCardConfigurationFromReader
  VelReader_GetReaderConfiguration VelReader_SetReaderConfiguration VelReader_GetModuleState
  VelReader_SetModuleState VelReader_GetLedConfiguration VelReader_SetLedConfiguration
  VelReader_EnableKeystroking VelReader_GetLuid VelReader_SetLuid VelReader_WriteUserDefaultsToReader
  VelReader_ResetReaderConfiguration VelReader_GetSupportedCardTypes VelReader_ReadBleConfigurationFromReader
  VelReader_WriteBleConfigurationToReader VelReader_WriteHwgFileToReader VelReader_ReadHwgFileFromReader
  VelReader_OnCredentialPresented VelReader_UnsubscribeCredentialCallback VelReader_EnableTransparentMode
  VelReader_GetTransparentModeStatus Vel_DiscoverUsbReaders Vel_BuildLibraryInfo)

string(REPLACE "\n" ";" lines "${symbols}")
set(unexpected "")
set(found_c "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # "<address> <kind> <name>"
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(name MATCHES "^(Vel_|VelReader_)[A-Za-z]+$")
    list(APPEND found_c "${name}")
    if(NOT name IN_LIST c_functions)
      list(APPEND unexpected "${name}")
    endif()
  elseif(name MATCHES "^(typeinfo for |typeinfo name for |vtable for )?(Vel|OrvantaException)::"
         OR name MATCHES "^(typeinfo for |typeinfo name for |vtable for )OrvantaException$")
    # Members of the exported classes; their signatures may name other
    # namespaces, but the symbol itself belongs to the class.
  else()
    list(APPEND unexpected "${name}")
  endif()
endforeach()
if(unexpected)
  list(JOIN unexpected "\n" text)
  message(FATAL_ERROR "symbols exported beyond the C functions and the Vel classes:\n${text}")
endif()

foreach(function IN LISTS c_functions)
  if(NOT function IN_LIST found_c)
    message(FATAL_ERROR "C function ${function} is not exported")
  endif()
endforeach()
list(LENGTH found_c count)
if(NOT count EQUAL 33)
  message(FATAL_ERROR "expected 33 exported C functions, found ${count}")
endif()

foreach(required "typeinfo for OrvantaException" "typeinfo for Vel::ReaderException" "vtable for Vel::Reader")
  string(FIND "${symbols}" "${required}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${required} is not exported")
  endif()
endforeach()
foreach(class IN ITEMS "Vel::AbstractReader" "Vel::Reader" "Vel::ReaderFactory" "Vel::ReaderDiscovery" "Vel::CardData")
  if(NOT symbols MATCHES "(typeinfo for ${class}\n|${class}::)")
    message(FATAL_ERROR "${class} is not exported")
  endif()
endforeach()
