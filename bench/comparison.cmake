# bench_comparison: the two monthly comparison tables over genbook's year.
add_executable(bench_comparison ${CMAKE_CURRENT_LIST_DIR}/bench_comparison.cpp)
target_link_libraries(bench_comparison PRIVATE kem_genbook kem_reports Qt6::Widgets)
