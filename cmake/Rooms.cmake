# A room is one folder of sources, or a few, built as one object library. Object libraries keep every static
# initialiser, which the class factory and the screen registry depend on.

set(VEXLO_STANDARD_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <deque> <functional> <map> <memory> <mutex> <optional>
    <random> <set> <span> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>)

function(vexlo_glob out folders except)
    set(sources)
    foreach(folder IN LISTS folders)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(excepted IN LISTS except)
        list(FILTER sources EXCLUDE REGEX "/${excepted}/")
    endforeach()
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The given rooms and all that they use.
function(vexlo_rooms_below out)
    set(all ${ARGN})
    foreach(room IN LISTS ARGN)
        get_target_property(below ${room} VEXLO_ROOMS_BELOW)
        list(APPEND all ${below})
    endforeach()
    list(REMOVE_DUPLICATES all)
    set(${out} "${all}" PARENT_SCOPE)
endfunction()

function(vexlo_room name)
    cmake_parse_arguments(ARG "" "" "FOLDER;EXCEPT;USES;LIBRARIES" ${ARGN})
    vexlo_glob(sources "${ARG_FOLDER}" "${ARG_EXCEPT}")
    vexlo_rooms_below(below ${ARG_USES})
    add_library(${name} OBJECT ${sources})
    set_target_properties(${name} PROPERTIES VEXLO_ROOMS_BELOW "${below}")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_USES} ${ARG_LIBRARIES})
    target_precompile_headers(${name} PRIVATE ${VEXLO_STANDARD_HEADERS})
endfunction()

function(vexlo_program name)
    cmake_parse_arguments(ARG "" "FOLDER" "EXCEPT;USES;LIBRARIES" ${ARGN})
    vexlo_glob(sources ${ARG_FOLDER} "${ARG_EXCEPT}")
    vexlo_rooms_below(rooms ${ARG_USES})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${rooms} ${ARG_LIBRARIES})
    target_compile_definitions(${name} PRIVATE VEXLO_VERSION="${PROJECT_VERSION}")
endfunction()
