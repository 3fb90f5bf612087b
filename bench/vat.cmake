# Periodic VAT report benchmark (run by hand): a month's report and its PCN874
# file over genbook's year of 1,000,000 movements.
add_executable(bench_vat ${CMAKE_CURRENT_LIST_DIR}/bench_vat.cpp)
target_link_libraries(bench_vat PRIVATE kem_vat kem_genbook)
