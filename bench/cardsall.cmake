# All income and expense account cards benchmark (run by hand): the printed
# cards of genbook's 500 index accounts over its 1,000,000 movements.
add_executable(bench_cards_all ${CMAKE_CURRENT_LIST_DIR}/bench_cards_all.cpp)
target_link_libraries(bench_cards_all PRIVATE kem_genbook kem_cards Qt6::Widgets)
