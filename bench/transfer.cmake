# bench_transfer: the transfer of 100,000 document movements into the journal.
add_executable(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/bench_transfer.cpp)
target_link_libraries(bench_transfer PRIVATE kem_genbook kem_journal)
