# Each folder of src/ is one library, and a library shows other code its own folder only: a target
# that links potezoom may write #include "zoom/Zoom.h", one that does not cannot find it. The
# folder is linked into an include root of the library's own in the build tree, so the folder's
# name stays in every include and the layering is the build's, not a convention's.
#
#   poteslot_expose_folder(TARGET)            the folder of the calling CMakeLists.txt
#   poteslot_expose_files(TARGET FILE...)     single headers of a folder shared with others
function(poteslot_expose_folder target)
    get_filename_component(_name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(_root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_name} SYMBOLIC)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL INTERFACE_LIBRARY)
        target_include_directories(${target} INTERFACE ${_root})
    else()
        target_include_directories(${target} PUBLIC ${_root})
    endif()
endfunction()

function(poteslot_expose_files target)
    set(_root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${_root})
    foreach(_file IN LISTS ARGN)
        get_filename_component(_name ${_file} NAME)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${_file} ${_root}/${_name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${_root})
endfunction()
