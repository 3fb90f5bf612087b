# bench_intake: the intake report of 30,000 documents in full detail, ordered by customer.
add_executable(bench_intake ${CMAKE_CURRENT_LIST_DIR}/bench_intake.cpp)
target_link_libraries(bench_intake PRIVATE kem_docprint kem_benchdocs)
