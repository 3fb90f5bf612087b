# bench_append: appends to a record file under its lock, alone and from two processes.
add_executable(bench_append ${CMAKE_CURRENT_LIST_DIR}/bench_append.cpp)
target_link_libraries(bench_append PRIVATE kem_platform)
