# Withholding benchmark (run by hand): entry months, the ledger and the
# summary over a full withholding file.
add_executable(bench_withholding ${CMAKE_CURRENT_LIST_DIR}/bench_withholding.cpp)
target_link_libraries(bench_withholding PRIVATE kem_withholding kem_genbook)
