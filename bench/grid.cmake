# Grid benchmark (run by hand): fill, sort, save and load of 100,000 x 16 cells.
add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/bench_grid.cpp)
target_link_libraries(bench_grid PRIVATE kem_platform Qt6::Widgets)
