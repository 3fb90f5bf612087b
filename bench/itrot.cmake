# bench_itrot: the balances listing of every account of genbook's year.
add_executable(bench_itrot ${CMAKE_CURRENT_LIST_DIR}/bench_itrot.cpp)
target_link_libraries(bench_itrot PRIVATE kem_genbook kem_reports Qt6::Widgets)
