# Customer ledger card benchmark (run by hand): the card window of an account
# with 20,000 movements in genbook's year of 1,000,000.
add_executable(bench_cards ${CMAKE_CURRENT_LIST_DIR}/bench_cards.cpp)
target_link_libraries(bench_cards PRIVATE kem_genbook kem_cards Qt6::Widgets)
