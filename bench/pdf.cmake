# bench_pdf: writing a 1,000-page print job to a PDF file.
add_executable(bench_pdf ${CMAKE_CURRENT_LIST_DIR}/bench_pdf.cpp)
target_link_libraries(bench_pdf PRIVATE kem_printengine)
