# brennok_find_font(VARIABLE PATTERN FILE_NAME HINT): the font file the build
# uses, kept in the cache variable VARIABLE, which a packager may set to any
# file of that font. Unset, it is asked of fontconfig (fc-list, the highest
# version of the font matching PATTERN whose file is named FILE_NAME), and
# without fontconfig looked for in the usual font folders. Not found, the
# configuration stops and names HINT (what to install).
function(brennok_find_font variable pattern file_name hint)
  set(${variable} "" CACHE FILEPATH "${file_name}, ${pattern}: found through fontconfig unless set")
  if(NOT ${variable})
    find_program(BRENNOK_FC_LIST fc-list)
    mark_as_advanced(BRENNOK_FC_LIST)
    set(found "")
    if(BRENNOK_FC_LIST)
      execute_process(COMMAND ${BRENNOK_FC_LIST} --format "%{fontversion} %{file}\n" "${pattern}"
                      OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      string(REPLACE "\n" ";" listed "${listed}")
      set(best_version -1)
      foreach(line IN LISTS listed)
        if(line MATCHES "^([0-9]+) (/.*/${file_name})$" AND CMAKE_MATCH_1 GREATER best_version)
          set(best_version ${CMAKE_MATCH_1})
          set(found "${CMAKE_MATCH_2}")
        endif()
      endforeach()
    endif()
    if(NOT found)
      find_file(found_${variable} ${file_name} PATHS /usr/share/fonts /usr/local/share/fonts
                PATH_SUFFIXES truetype/liberation2 truetype/sjfonts truetype liberation2 liberation-serif liberation
                              sjfonts
                NO_DEFAULT_PATH NO_CACHE)
      set(found "${found_${variable}}")
    endif()
    if(found)
      set_property(CACHE ${variable} PROPERTY VALUE "${found}")
    endif()
  endif()
  if(NOT EXISTS "${${variable}}")
    message(FATAL_ERROR "${file_name} (${pattern}) not found: install ${hint}, or set ${variable} to its file")
  endif()
endfunction()
