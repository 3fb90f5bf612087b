# bench_opening: the check of the year's files at the opening over genbook's year with 30,000 invoices.
add_executable(bench_opening ${CMAKE_CURRENT_LIST_DIR}/bench_opening.cpp)
target_link_libraries(bench_opening PRIVATE kem_genbook kem_app)
