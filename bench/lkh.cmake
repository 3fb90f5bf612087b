# Customer index benchmark (run by hand): the five pick lists rebuilt and the
# chooser opened over a customer index of 30,000 accounts.
add_executable(bench_lkh ${CMAKE_CURRENT_LIST_DIR}/bench_lkh.cpp)
target_link_libraries(bench_lkh PRIVATE kem_masterdata Qt6::Widgets)
