# appstream-util validate-strict on the installed metainfo. appstream-glib (0.8, on Debian 12 and
# 13) is older than three elements the metainfo carries for today's software centres and that
# appstreamcli checks itself: <developer>, <branding> and <supports>; it calls each an unknown tag
# without naming it. A copy without those three is validated; any remark fails.
#   cmake -DMETAINFO=... -DWORK=... -P CheckAppStreamGlib.cmake

cmake_minimum_required(VERSION 3.25)
file(READ "${METAINFO}" xml)
foreach(element developer branding supports)
    string(REGEX REPLACE "<${element}[ >].*</${element}>[ \t]*\n?" "" xml "${xml}")
endforeach()
get_filename_component(name "${METAINFO}" NAME)
file(MAKE_DIRECTORY "${WORK}")
# appstream-util tells the kind of file by its name.
file(WRITE "${WORK}/${name}" "${xml}")
execute_process(COMMAND appstream-util validate-strict --nonet "${WORK}/${name}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
message("${out}${err}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstream-util validate-strict failed (${result})")
endif()
