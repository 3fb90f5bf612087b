# bench_pnl: the profit and loss report over genbook's year, with the
# previous-year column, up to its preview on page 1.
add_executable(bench_pnl ${CMAKE_CURRENT_LIST_DIR}/bench_pnl.cpp)
target_link_libraries(bench_pnl PRIVATE kem_genbook kem_reports Qt6::Widgets)
