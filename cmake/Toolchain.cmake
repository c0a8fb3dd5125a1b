set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

set(VEXLO_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")

# Game arithmetic is single precision in a fixed order, so multiplications and additions are never fused.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -pthread)
# Without a time stamp a precompiled header is the same each time, and so can be cached.
add_compile_options("$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
add_link_options(-fuse-ld=mold -pthread)

if(VEXLO_SANITIZE)
    add_compile_options(-fsanitize=${VEXLO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VEXLO_SANITIZE})
endif()
