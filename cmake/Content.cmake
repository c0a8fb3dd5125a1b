# The content build knows by itself what is out of date, so it is asked on every build.
add_custom_target(content ALL
    COMMAND ${Python3_EXECUTABLE} tools/content/build.py --out ${CMAKE_BINARY_DIR}/res
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building content"
    VERBATIM)
