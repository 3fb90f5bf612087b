# bench_checks: the journal's continuity and duplicate-reference checks over genbook's year.
add_executable(bench_checks ${CMAKE_CURRENT_LIST_DIR}/bench_checks.cpp)
target_link_libraries(bench_checks PRIVATE kem_genbook kem_journal)
