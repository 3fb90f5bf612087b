# Cash-box benchmark (run by hand): the open cash-box amounts listed from
# 150,000 customer movements, sorted, cut and subtotalled.
add_executable(bench_kupa ${CMAKE_CURRENT_LIST_DIR}/bench_kupa.cpp)
target_link_libraries(bench_kupa PRIVATE kem_collections kem_genbook Qt6::Widgets)
