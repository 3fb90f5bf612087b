# Follow-up lists benchmark (run by hand): the open amounts of temporary
# receipts and the open transaction accounts over large document files.
add_executable(bench_followup ${CMAKE_CURRENT_LIST_DIR}/bench_followup.cpp)
target_link_libraries(bench_followup PRIVATE kem_collections kem_genbook Qt6::Widgets)
