# Uniform-structure export benchmark (run by hand): the account totals and the
# full export of genbook's year of 1,000,000 journal movements.
add_executable(bench_uniform ${CMAKE_CURRENT_LIST_DIR}/bench_uniform.cpp)
target_link_libraries(bench_uniform PRIVATE kem_exports kem_genbook)
