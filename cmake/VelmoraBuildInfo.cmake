# Facts about this build that the libraries report about themselves, fixed
# when the build tree is configured and written to
# <build>/generated/VelmoraBuildInfo.h.
#
# From the environment:
#   VELMORA_BUILD_NUMBER  decimal build number (default 0)
#   VELMORA_BUILD_URL     address of the build job (default empty)
#   VELMORA_REPOSITORY    name of the source repository (default: the name of
#                         the remote "origin", else "velmora")
#   VELMORA_BRANCH        source branch (default: the checked-out branch, else "main")
#   SOURCE_DATE_EPOCH     build time for reproducible builds (default: now)
# The commit comes from git; outside a git checkout it is 40 zeros.

find_package(Git QUIET)

function(velmora_git out)
  set(value "")
  if(GIT_EXECUTABLE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" ${ARGN}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      OUTPUT_VARIABLE value RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      set(value "")
    endif()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A value as the body of a C string literal.
function(velmora_c_text out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REGEX REPLACE "[\r\n\t]" " " value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(VELMORA_BUILD_NUMBER "0")
if(DEFINED ENV{VELMORA_BUILD_NUMBER} AND NOT "$ENV{VELMORA_BUILD_NUMBER}" STREQUAL "")
  if("$ENV{VELMORA_BUILD_NUMBER}" MATCHES "^[0-9]+$")
    set(VELMORA_BUILD_NUMBER "$ENV{VELMORA_BUILD_NUMBER}")
  else()
    message(WARNING "VELMORA_BUILD_NUMBER is not a decimal number ('$ENV{VELMORA_BUILD_NUMBER}'); using 0")
  endif()
endif()

set(VELMORA_BUILD_URL "$ENV{VELMORA_BUILD_URL}")

velmora_git(VELMORA_COMMIT rev-parse HEAD)
string(LENGTH "${VELMORA_COMMIT}" commit_length)
if(NOT VELMORA_COMMIT MATCHES "^[0-9a-f]+$" OR NOT commit_length EQUAL 40)
  set(VELMORA_COMMIT "0000000000000000000000000000000000000000")
endif()

if(DEFINED ENV{VELMORA_BRANCH} AND NOT "$ENV{VELMORA_BRANCH}" STREQUAL "")
  set(VELMORA_BRANCH "$ENV{VELMORA_BRANCH}")
else()
  velmora_git(VELMORA_BRANCH rev-parse --abbrev-ref HEAD)
  # A detached checkout names no branch.
  if(VELMORA_BRANCH STREQUAL "" OR VELMORA_BRANCH STREQUAL "HEAD")
    set(VELMORA_BRANCH "main")
  endif()
endif()

if(DEFINED ENV{VELMORA_REPOSITORY} AND NOT "$ENV{VELMORA_REPOSITORY}" STREQUAL "")
  set(VELMORA_REPOSITORY "$ENV{VELMORA_REPOSITORY}")
else()
  velmora_git(origin remote get-url origin)
  string(REGEX REPLACE "/+$" "" origin "${origin}")
  string(REGEX REPLACE "^.*[/:]" "" origin "${origin}")
  string(REGEX REPLACE "\\.git$" "" origin "${origin}")
  if(origin STREQUAL "")
    set(VELMORA_REPOSITORY "velmora")
  else()
    set(VELMORA_REPOSITORY "${origin}")
  endif()
endif()

# string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP VELMORA_BUILD_DATE "%Y-%m-%d-%H:%M:%S+0000" UTC)
string(TIMESTAMP VELMORA_BUILD_YEAR "%Y" UTC)

if(APPLE)
  set(VELMORA_BUILD_PLATFORM "mac")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(VELMORA_BUILD_PLATFORM "linux")
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}" VELMORA_BUILD_PLATFORM)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "AppleClang")
  set(VELMORA_BUILD_TOOLCHAIN "xcode")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMORA_BUILD_TOOLCHAIN "gcc")
else()
  string(TOLOWER "${CMAKE_CXX_COMPILER_ID}" VELMORA_BUILD_TOOLCHAIN)
endif()

set(VELMORA_BUILD_PATH "${CMAKE_BINARY_DIR}")

foreach(name IN ITEMS BUILD_NUMBER BUILD_URL COMMIT BRANCH REPOSITORY BUILD_DATE BUILD_YEAR
                      BUILD_PLATFORM BUILD_TOOLCHAIN BUILD_PATH)
  velmora_c_text(VELMORA_C_${name} "${VELMORA_${name}}")
endforeach()
velmora_c_text(VELMORA_C_VERSION "${PROJECT_VERSION}")

set(VELMORA_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/VelmoraBuildInfo.h.in"
  "${VELMORA_GENERATED_DIR}/VelmoraBuildInfo.h" @ONLY)

# A new commit or a branch switch configures the tree again, so the commit
# and branch stay those of the sources being built.
velmora_git(git_dir rev-parse --absolute-git-dir)
if(git_dir AND EXISTS "${git_dir}/HEAD")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/HEAD")
  velmora_git(head_ref symbolic-ref -q HEAD)
  velmora_git(ref_file rev-parse --path-format=absolute --git-path "${head_ref}")
  if(head_ref AND ref_file AND EXISTS "${ref_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ref_file}")
  endif()
endif()
