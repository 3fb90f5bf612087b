# Automatic runs and year opening benchmark (run by hand): run 1 over 30,000
# customers, and the carrying of a year of 1,000,000 journal movements into a
# new year.
add_executable(bench_auto ${CMAKE_CURRENT_LIST_DIR}/bench_auto.cpp)
target_link_libraries(bench_auto PRIVATE kem_issuing kem_settings kem_genbook Qt6::Widgets)
