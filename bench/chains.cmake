# bench_chains: the full rebuild of the journal's chains over genbook's year.
add_executable(bench_chains ${CMAKE_CURRENT_LIST_DIR}/bench_chains.cpp)
target_link_libraries(bench_chains PRIVATE kem_genbook)
