# Address labels benchmark (run by hand): the list of the printing window over
# genbook's customer index of 30,000 accounts, a sort, and a label for each.
add_executable(bench_labels ${CMAKE_CURRENT_LIST_DIR}/bench_labels.cpp)
target_link_libraries(bench_labels PRIVATE kem_settings kem_genbook Qt6::Widgets)
