# bench_journal: opening the journal window on the last month of genbook's year.
add_executable(bench_journal ${CMAKE_CURRENT_LIST_DIR}/bench_journal.cpp)
target_link_libraries(bench_journal PRIVATE kem_genbook kem_journal)
