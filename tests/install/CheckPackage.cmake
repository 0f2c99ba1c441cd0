# Builds the Debian package from the build folder, reads its control fields and unpacks it into a
# scratch root to check what dpkg would put on the disk.
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DCPACK=... -DAPP_ID=... -DICON_SIZES=... -DBINDIR=... -DDATADIR=...
#         -DVERSION=... -P CheckPackage.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallChecks.cmake)

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT_DIR}"
                WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed (${result})")
endif()
file(GLOB debs "${OUT_DIR}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${OUT_DIR}, found: ${debs}")
endif()
set(deb "${debs}")

function(control_field name out)
    execute_process(COMMAND dpkg-deb -f "${deb}" "${name}"
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -f ${deb} ${name} failed (${result})")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(expected_fields
    "Package=poteslot"
    "Version=${VERSION}"
    "Section=games"
    "Recommends=qt6-wayland"
    "Maintainer=PoteSlot team <dev@example.org>")
foreach(pair IN LISTS expected_fields)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${pair}" ${eq} -1 expected)
    control_field(${name} value)
    if(NOT value STREQUAL expected)
        install_fail("${name} is \"${value}\", expected \"${expected}\"")
    endif()
endforeach()

# Depends: "a (>= 1), b | c, d". Only the package names matter here: the versions come from
# dpkg-shlibdeps and follow whatever Qt the program was built against.
control_field(Depends depends)
string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ \t\n]" "" names "${names}")
string(REPLACE "," ";" names "${names}")
string(REPLACE "|" ";" names "${names}")
foreach(needed libqt6widgets6 libqt6gui6 libqt6core6 fonts-ipafont-gothic)
    if(NOT needed IN_LIST names)
        install_fail("Depends lacks ${needed}: ${depends}")
    endif()
endforeach()

# Whoever builds the package, dpkg must install root-owned files with an executable program.
execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c ${deb} failed (${result})")
endif()
if(NOT listing MATCHES "-rwxr-xr-x root/root [^\n]* \\./usr/${BINDIR}/poteslot\n")
    install_fail("the package does not hold a root-owned executable /usr/${BINDIR}/poteslot:\n${listing}")
endif()

set(root "${OUT_DIR}/root")
execute_process(COMMAND dpkg-deb -x "${deb}" "${root}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${deb} failed (${result})")
endif()
check_installed_tree("${root}/usr")

if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} problem(s) in the package ${deb}")
endif()
