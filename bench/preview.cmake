# bench_preview: opening the preview of a 1,000-page job and turning its pages.
add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/bench_preview.cpp)
target_link_libraries(bench_preview PRIVATE kem_printengine Qt6::Widgets)
