# Group ledger cards benchmark (run by hand): the printed cards of 3,000
# customers over genbook's year, written to a PDF file.
add_executable(bench_cards_group ${CMAKE_CURRENT_LIST_DIR}/bench_cards_group.cpp)
target_link_libraries(bench_cards_group PRIVATE kem_genbook kem_cards Qt6::Widgets)
