# Installs the build into a fresh scratch prefix the way a user would, then checks the tree.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DICON_SIZES=... -DBINDIR=... -DDATADIR=...
#         -DVERSION=... -P CheckInstall.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallChecks.cmake)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
endif()

check_installed_tree("${PREFIX}")
if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} problem(s) in the installed tree ${PREFIX}")
endif()
