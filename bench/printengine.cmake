# bench_print: recording a 10,000-page print job; spooldump: a spool as lines.
add_executable(bench_print ${CMAKE_CURRENT_LIST_DIR}/bench_print.cpp)
target_link_libraries(bench_print PRIVATE kem_printengine)

add_executable(spooldump ${CMAKE_CURRENT_LIST_DIR}/spooldump_main.cpp)
target_link_libraries(spooldump PRIVATE kem_printengine)
