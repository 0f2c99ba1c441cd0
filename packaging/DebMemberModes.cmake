# Run by cpack on each package it has made (CPACK_POST_BUILD_SCRIPTS). CPack's ar gives the three
# members of a .deb the mode the builder's umask left on its work files (100664 under umask 002);
# dpkg-deb always writes 100644. Each member header's mode field is set to that, in place, so that
# the package does not depend on who built it.

# A header: name (16), date (12), owner (6), group (6), mode (8), size (10), "`\n" (2).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" total)
    set(offset 8)  # past "!<arch>\n"
    while(offset LESS total)
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 58 2 magic)
        if(NOT magic STREQUAL "`\n")
            message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
        endif()
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR mode_at "${offset} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | dd of='${package}' bs=1 seek=${mode_at} conv=notrunc status=none"
                        COMMAND_ERROR_IS_FATAL ANY)
        # Members start on even bytes.
        math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
