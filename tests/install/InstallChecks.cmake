# Checks shared by the install test and the package test: what a desktop needs to find under an
# installed prefix (ROOT) for the program to appear in its menu with its icon.
#   APP_ID       the desktop-file id
#   ICON_SIZES   the hicolor sizes, in pixels
#   BINDIR, DATADIR  the install folders relative to the prefix
#   VERSION      the release the metainfo must name

set(_failures 0)

function(install_fail message)
    message(SEND_ERROR "${message}")
    math(EXPR _n "${_failures} + 1")
    set(_failures ${_n} PARENT_SCOPE)
endfunction()

# Width and height from a PNG's IHDR chunk, which always follows the signature.
function(png_size path out_width out_height)
    file(READ "${path}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 24 8 chunk)
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
        set(${out_width} 0 PARENT_SCOPE)
        set(${out_height} 0 PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${header}" 32 8 w)
    string(SUBSTRING "${header}" 40 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    set(${out_width} ${w} PARENT_SCOPE)
    set(${out_height} ${h} PARENT_SCOPE)
endfunction()

function(check_installed_tree root)
    set(program "${root}/${BINDIR}/poteslot")
    if(NOT EXISTS "${program}")
        install_fail("the program is missing: ${program}")
    else()
        file(READ "${program}" magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            install_fail("${program} is not an ELF program")
        endif()
    endif()
    # Build tools stay in the build folder.
    foreach(tool artc poteicons)
        if(EXISTS "${root}/${BINDIR}/${tool}")
            install_fail("the build tool ${tool} was installed")
        endif()
    endforeach()

    set(entry "${root}/${DATADIR}/applications/${APP_ID}.desktop")
    if(NOT EXISTS "${entry}")
        install_fail("the desktop entry is missing: ${entry}")
    else()
        file(STRINGS "${entry}" lines ENCODING UTF-8)
        foreach(expected "Exec=poteslot" "Icon=${APP_ID}")
            if(NOT expected IN_LIST lines)
                install_fail("${entry} lacks the line ${expected}")
            endif()
        endforeach()
    endif()

    set(metainfo "${root}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
    if(NOT EXISTS "${metainfo}")
        install_fail("the metainfo is missing: ${metainfo}")
    else()
        file(READ "${metainfo}" xml)
        foreach(expected "<id>${APP_ID}</id>"
                         "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
                         "<release version=\"${VERSION}\""
                         # The game plays from the keyboard alone, or with the mouse.
                         "<control>keyboard</control>" "<control>pointing</control>")
            string(FIND "${xml}" "${expected}" at)
            if(at EQUAL -1)
                install_fail("${metainfo} lacks ${expected}")
            endif()
        endforeach()
    endif()

    foreach(size IN LISTS ICON_SIZES)
        set(icon "${root}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
        if(NOT EXISTS "${icon}")
            install_fail("the ${size}-pixel icon is missing: ${icon}")
            continue()
        endif()
        png_size("${icon}" width height)
        if(NOT width EQUAL size OR NOT height EQUAL size)
            install_fail("${icon} is ${width}x${height}, not ${size}x${size}")
        endif()
    endforeach()
    set(_failures ${_failures} PARENT_SCOPE)
endfunction()
