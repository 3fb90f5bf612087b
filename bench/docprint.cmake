# bench_docprint: printing 5,000 tax invoices with two copies each, then the job to PDF.
add_executable(bench_docprint ${CMAKE_CURRENT_LIST_DIR}/bench_docprint.cpp)
target_link_libraries(bench_docprint PRIVATE kem_docprint kem_benchdocs)
