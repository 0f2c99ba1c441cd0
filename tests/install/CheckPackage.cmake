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

# Depends: "a (>= 1), b | c, d". Each library the program loads must come with the package that
# holds it here, under whatever name this release gives it (libqt6core6, libqt6core6t64); the
# versions are dpkg-shlibdeps' business.
control_field(Depends depends)
string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ \t\n]" "" names "${names}")
string(REPLACE "," ";" names "${names}")
string(REPLACE "|" ";" names "${names}")
if(NOT fonts-ipafont-gothic IN_LIST names)
    install_fail("Depends lacks fonts-ipafont-gothic, the face the window is laid out for: ${depends}")
endif()
# A package bound to the one Qt release it was built with (what Qt's private API costs) would be
# removed by the next Qt update.
if(names MATCHES "(^|;)qt6-base(-private)?-abi(;|$)")
    install_fail("Depends binds the package to one Qt release: ${depends}")
endif()

set(program "${root}/usr/${BINDIR}/poteslot")
execute_process(COMMAND readelf --dynamic --wide "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf --dynamic ${program} failed (${result})")
endif()
execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE resolved RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${result})")
endif()
# "(NEEDED)  Shared library: [libQt6Core.so.6]", without the brackets, which would bind a CMake
# list's items together.
string(REPLACE "[" "" dynamic "${dynamic}")
string(REPLACE "]" "" dynamic "${dynamic}")
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(needed STREQUAL "")
    install_fail("${program} names no shared library")
endif()
foreach(line IN LISTS needed)
    string(REGEX REPLACE ".* " "" library "${line}")
    string(REPLACE "+" "\\+" pattern "${library}")
    string(REPLACE "." "\\." pattern "${pattern}")
    # "libQt6Core.so.6 => /lib/.../libQt6Core.so.6 (0x...)"; the loader itself only by its path.
    if(resolved MATCHES "\t${pattern} => (/[^ \n]+)")
        set(path "${CMAKE_MATCH_1}")
    elseif(resolved MATCHES "\t(/[^ \n]*/${pattern}) ")
        set(path "${CMAKE_MATCH_1}")
    else()
        install_fail("${library}, which the program needs, is not found here")
        continue()
    endif()
    # The loader may find it through /lib while dpkg recorded /usr/lib, or the other way round.
    string(REGEX REPLACE "^/usr/" "/" other "${path}")
    if(other STREQUAL path)
        set(other "/usr${path}")
    endif()
    set(owners "")
    foreach(candidate "${path}" "${other}")
        execute_process(COMMAND dpkg-query --search "${candidate}" OUTPUT_VARIABLE found
                        RESULT_VARIABLE result ERROR_QUIET)
        if(result EQUAL 0)
            # "libqt6core6t64:amd64: /usr/lib/..." (", " between the owners of a shared path)
            string(REGEX REPLACE ": [^\n]*\n.*" "" found "${found}")
            string(REGEX REPLACE ":[a-z0-9-]+" "" found "${found}")
            string(REPLACE ", " ";" owners "${found}")
            break()
        endif()
    endforeach()
    if(owners STREQUAL "")
        install_fail("no package here holds ${path} (${library})")
        continue()
    endif()
    set(covered FALSE)
    foreach(owner IN LISTS owners)
        if(owner IN_LIST names)
            set(covered TRUE)
        endif()
    endforeach()
    if(NOT covered)
        install_fail("Depends lacks ${owners}, which holds ${library}: ${depends}")
    endif()
endforeach()

check_installed_tree("${root}/usr")

if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} problem(s) in the package ${deb}")
endif()
