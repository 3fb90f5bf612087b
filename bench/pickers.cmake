# bench_pickers: the open transaction accounts and post-dated cheques pickers
# of a tax invoice/receipt over 50,000 accounts and 50,000 temporary receipts.
add_executable(bench_pickers ${CMAKE_CURRENT_LIST_DIR}/bench_pickers.cpp)
target_link_libraries(bench_pickers PRIVATE kem_collections kem_genbook Qt6::Widgets)
