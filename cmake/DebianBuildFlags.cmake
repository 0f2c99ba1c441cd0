# Debian builds every package with the flags dpkg-buildflags gives, hardening included: stack
# protector, fortified libc calls (which need the optimiser), read-only relocations bound at
# start-up. The shipped program is built the same way here, so the package we make is the one
# Debian would make. Sanitizer builds leave out only the fortified calls, which would bypass the
# sanitizers' own checks of the same functions.
#
# Under debhelper (POTESLOT_DH_BUILD) nothing is added: dh has put the same flags, the maintainer's
# choice of hardening among them, into CFLAGS, CXXFLAGS and LDFLAGS already. Elsewhere a hardening
# choice in DEB_BUILD_MAINT_OPTIONS is kept; without one, every hardening feature is on.

option(POTESLOT_DEBIAN_FLAGS "Compile and link with the flags dpkg-buildflags gives" ON)
find_program(POTESLOT_DPKG_BUILDFLAGS dpkg-buildflags)

if(POTESLOT_DH_BUILD OR NOT POTESLOT_DEBIAN_FLAGS OR NOT POTESLOT_DPKG_BUILDFLAGS)
    return()
endif()

set(_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
if(NOT _maint_options MATCHES "hardening=")
    string(STRIP "${_maint_options} hardening=+all" _maint_options)
endif()

function(_poteslot_buildflag name out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_maint_options}"
                            ${POTESLOT_DPKG_BUILDFLAGS} --get ${name}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${result})")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

_poteslot_buildflag(CPPFLAGS _cppflags)
_poteslot_buildflag(CXXFLAGS _cxxflags)
_poteslot_buildflag(LDFLAGS _ldflags)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    list(FILTER _cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
add_compile_options(${_cppflags} ${_cxxflags})
add_link_options(${_ldflags})
message(STATUS "dpkg-buildflags: ${_cppflags} ${_cxxflags} ${_ldflags}")
