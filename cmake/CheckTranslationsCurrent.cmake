# Reads the sources afresh into a copy of each translation file and checks the copy: a text added
# or changed in the code since the file was last updated shows up as unfinished there.
#   cmake -DLUPDATE=... -DSOURCES="a.cpp;b.h" -DTS_FILES="x.ts" -DWORK=dir -P CheckTranslationsCurrent.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(copies)
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    file(COPY_FILE "${ts}" "${WORK}/${name}")
    list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${LUPDATE}" -silent -no-obsolete -locations none ${SOURCES} -ts ${copies}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result})")
endif()
set(TS_FILES "${copies}")
unset(STAMP)
include(${CMAKE_CURRENT_LIST_DIR}/CheckTranslations.cmake)
