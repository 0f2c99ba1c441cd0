# Fails when a translation file still holds an entry nobody has translated, or one left over from
# texts that have since changed: every text the player meets must read in their language, never
# fall back to another one unnoticed.
#   cmake -DTS_FILES="a.ts;b.ts" [-DSTAMP=file] -P CheckTranslations.cmake

cmake_minimum_required(VERSION 3.25)
set(failures 0)
foreach(ts IN LISTS TS_FILES)
    file(STRINGS "${ts}" lines ENCODING UTF-8)
    set(source "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<source>(.*)</source>")
            set(source "${CMAKE_MATCH_1}")
        elseif(line MATCHES "type=\"unfinished\"")
            message(SEND_ERROR "${ts}: no finished translation of \"${source}\"")
            math(EXPR failures "${failures} + 1")
        elseif(line MATCHES "type=\"(vanished|obsolete)\"")
            # lrelease leaves such entries out: the file has not been refreshed from the sources.
            message(SEND_ERROR "${ts}: \"${source}\" is marked ${CMAKE_MATCH_1}; run the update_translations target")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} text(s) not translated; edit the .ts file (linguist) and mark them finished")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
