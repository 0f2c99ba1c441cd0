# One date for everything a build stamps with a time: the last commit's, unless SOURCE_DATE_EPOCH
# is set already (debhelper sets it from debian/changelog). rcc writes the time of each file it
# embeds, and the archives CPack makes carry file times; with this date two builds of the same
# commit, in any folder and at any hour, give the same program and the same package.

set(POTESLOT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(POTESLOT_SOURCE_DATE_EPOCH STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE POTESLOT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE _git_result ERROR_QUIET)
        if(NOT _git_result EQUAL 0)
            set(POTESLOT_SOURCE_DATE_EPOCH "")
        endif()
    endif()
    # A new commit in the same build folder brings its own date.
    if(NOT POTESLOT_SOURCE_DATE_EPOCH STREQUAL "")
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path logs/HEAD
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE _head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        get_filename_component(_head_log "${_head_log}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
        if(EXISTS "${_head_log}")
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_head_log}")
        endif()
        # Every build step run from the build (rcc among them) sees the date; a build that had it
        # from its environment passes it on by itself.
        set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
                     "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${POTESLOT_SOURCE_DATE_EPOCH}")
    endif()
endif()
if(POTESLOT_SOURCE_DATE_EPOCH STREQUAL "")
    message(STATUS "No SOURCE_DATE_EPOCH and no git history: the build stamps the current time")
endif()
