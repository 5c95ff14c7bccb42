# Writes OUTPUT, the header that defines BRENNOK_BUILD_VERSION, the version
# this build calls itself:
#   - OVERRIDE when it is set (a packager's -DBRENNOK_VERSION=, for a source
#     without its git history);
#   - else, when SOURCE_DIR is the top of a git checkout, what git says of it
#     against the release tags (vX.Y.Z): "1.0.0" on a tagged commit,
#     "1.0.0-5-g24bc0a0" five commits later, "-dirty" added with changes not
#     committed; PROJECT_VERSION-g<commit> when no tag is reachable;
#   - else PROJECT_VERSION (a source tarball, a folder inside another
#     checkout, no git).
# Run at every build; the header is written only when the version changed,
# so nothing is compiled again otherwise.
#   cmake -DGIT=... -DSOURCE_DIR=... -DPROJECT_VERSION=... [-DOVERRIDE=...] -DOUTPUT=... -P BuildVersion.cmake
set(version "${PROJECT_VERSION}")
if(OVERRIDE)
  set(version "${OVERRIDE}")
elseif(GIT)
  execute_process(COMMAND ${GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT} describe --match "v[0-9]*" --always --dirty WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND described MATCHES "^v([0-9][^ \t\"\\\\]*)$")
      set(version "${CMAKE_MATCH_1}")
    elseif(status EQUAL 0 AND described MATCHES "^[0-9a-f]+(-dirty)?$")
      set(version "${PROJECT_VERSION}-g${described}")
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
