# Main-menu checks benchmark (run by hand): the form-856 check over a large
# file of tax withheld from suppliers and a large customer index.
add_executable(bench_menu_checks ${CMAKE_CURRENT_LIST_DIR}/bench_menu_checks.cpp)
target_link_libraries(bench_menu_checks PRIVATE kem_shell kem_genbook)
