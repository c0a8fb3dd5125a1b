# The game checks its stage maps and data tables against hashes that the build takes of the built content. They are a
# library of their own, which programs link along with the game, so compiling the game never waits for the content and
# a content change recompiles one file.
set(hashes_source ${CMAKE_BINARY_DIR}/generated/BuiltInHashes.cpp)
add_custom_target(content_hashes
    COMMAND ${Python3_EXECUTABLE} tools/hashes.py --res ${CMAKE_BINARY_DIR}/res --out ${hashes_source}
    BYPRODUCTS ${hashes_source}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Hashing content"
    VERBATIM)
add_dependencies(content_hashes content)

add_library(built_in_hashes OBJECT ${hashes_source})
target_include_directories(built_in_hashes PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(built_in_hashes content_hashes)
set_property(TARGET game APPEND PROPERTY VEXLO_ROOMS_BELOW built_in_hashes)
