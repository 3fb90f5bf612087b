# Income and expense book benchmark (run by hand): the annual book of
# genbook's year of 1,000,000 movements.
add_executable(bench_book ${CMAKE_CURRENT_LIST_DIR}/bench_book.cpp)
target_link_libraries(bench_book PRIVATE kem_genbook kem_cards Qt6::Widgets)
