# Runs an AppStream validator and fails on any remark it makes but one: Debian 12's appstream
# (0.16) does not know the <developer> element and calls it an unknown tag, while AppStream 1.0
# calls the older <developer_name> deprecated; the metainfo carries the newer form only.
#   cmake -DCOMMAND="appstreamcli;validate-tree;..." -P CheckAppStream.cmake

cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
message("${out}${err}")
string(REGEX MATCHALL "(^|\n) *[EWIP]: [^\n]*" remarks "${out}${err}")
set(left 0)
foreach(remark IN LISTS remarks)
    if(NOT remark MATCHES "I: [^ ]+: unknown-tag developer$")
        math(EXPR left "${left} + 1")
    endif()
endforeach()
if(left GREATER 0)
    message(FATAL_ERROR "${left} remark(s) from the validator")
endif()
if(NOT result EQUAL 0 AND remarks STREQUAL "")
    message(FATAL_ERROR "the validator failed (${result}) without a remark")
endif()
