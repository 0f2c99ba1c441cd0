# Every place that names the release by hand names the one release of the top CMakeLists.txt:
# the changelogs' newest entries (packaging/ for the CPack package, debian/ for the source
# package, whose own revision follows a dash), the manual page's header and its date, and the
# package files the README names.
#   cmake -DSOURCE_DIR=... -DVERSION=2.1.0 -DDATE=2026-12-18 -P CheckVersions.cmake

cmake_minimum_required(VERSION 3.25)
set(failures 0)
macro(disagree what)
    message(SEND_ERROR "${what}")
    math(EXPR failures "${failures} + 1")
endmacro()

# "Fri, 18 Dec 2026 12:00:00 +0000" -> 2026-12-18; "Mon, 04 Jan 2027" (date -R) -> 2027-01-04
function(rfc2822_day text out)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT text MATCHES "^[A-Z][a-z][a-z], 0?([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(${out} "(unreadable date: ${text})" PARENT_SCOPE)
        return()
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    foreach(part day month)
        if(${part} LESS 10)
            set(${part} "0${${part}}")
        endif()
    endforeach()
    set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

# The newest entry of a Debian changelog: its version and the day of its trailer line.
function(newest_entry file out_version out_day)
    file(STRINGS "${file}" lines ENCODING UTF-8)
    set(version "")
    set(day "")
    foreach(line IN LISTS lines)
        if(version STREQUAL "" AND line MATCHES "^poteslot \\(([^)]+)\\) ")
            set(version "${CMAKE_MATCH_1}")
        elseif(NOT version STREQUAL "" AND line MATCHES "^ -- .*>  (.*)$")
            rfc2822_day("${CMAKE_MATCH_1}" day)
            break()
        endif()
    endforeach()
    set(${out_version} "${version}" PARENT_SCOPE)
    set(${out_day} "${day}" PARENT_SCOPE)
endfunction()

newest_entry("${SOURCE_DIR}/packaging/changelog" version day)
if(NOT version STREQUAL VERSION)
    disagree("packaging/changelog's newest entry is ${version}, the release is ${VERSION}")
endif()
if(NOT day STREQUAL DATE)
    disagree("packaging/changelog's newest entry is of ${day}, the release of ${DATE}")
endif()

# debian/ may be left out of a tarball of the program alone.
if(EXISTS "${SOURCE_DIR}/debian/changelog")
    newest_entry("${SOURCE_DIR}/debian/changelog" version day)
    if(NOT version MATCHES "^${VERSION}-[0-9][^-]*$")
        disagree("debian/changelog's newest entry is ${version}, not a revision of ${VERSION}")
    endif()
endif()

file(STRINGS "${SOURCE_DIR}/packaging/poteslot.6" header REGEX "^\\.TH " LIMIT_COUNT 1)
set(expected ".TH POTESLOT 6 ${DATE} \"poteslot ${VERSION}\" Games")
if(NOT header STREQUAL expected)
    disagree("packaging/poteslot.6 has the header '${header}', expected '${expected}'")
endif()

file(READ "${SOURCE_DIR}/README.md" readme)
# poteslot_2.1.0_amd64.deb, poteslot_2.1.0-1_amd64.deb, poteslot_2.1.0.orig.tar.gz
string(REGEX MATCHALL "poteslot_[0-9][0-9.]*[0-9](-[0-9]+)?[_.]" named "${readme}")
foreach(file IN LISTS named)
    string(REGEX REPLACE "^poteslot_([0-9.]*[0-9])(-[0-9][^_]*)?[_.]$" "\\1" release "${file}")
    if(NOT release STREQUAL VERSION)
        disagree("README.md names the package file ${file}..., the release is ${VERSION}")
    endif()
endforeach()
if(named STREQUAL "")
    disagree("README.md names no package file")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} place(s) name another release than ${VERSION} of ${DATE}")
endif()
message(STATUS "every place names release ${VERSION} of ${DATE}")
