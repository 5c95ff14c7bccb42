# Writes OUTPUT, the header that defines BRENNOK_BUILD_VERSION, the source
# control's description of SOURCE_DIR ("unknown" when it is not the top of a
# git checkout, or GIT is not set). Run at every build; the header is written
# only when the version changed, so nothing is compiled again otherwise.
#   cmake -DGIT=... -DSOURCE_DIR=... -DOUTPUT=... -P BuildVersion.cmake
set(version unknown)
if(GIT)
  execute_process(COMMAND ${GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT} describe --always --dirty WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND described MATCHES "^[^ \t\"\\\\]+$")
      set(version "${described}")
    endif()
  endif()
endif()
set(text "#define BRENNOK_BUILD_VERSION \"${version}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
