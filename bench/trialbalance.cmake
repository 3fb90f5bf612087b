# bench_trialbalance: the trial balance over genbook's year against a plain
# read of the journal and, when installed, ledger's balance of the same data.
add_executable(bench_trialbalance ${CMAKE_CURRENT_LIST_DIR}/bench_trialbalance.cpp)
target_link_libraries(bench_trialbalance PRIVATE kem_genbook kem_reports Qt6::Widgets)
