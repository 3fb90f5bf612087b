# bench_interrupted_rebuild: a balance rebuild killed while it writes, redone by
# the next ordinary update, compared with a clean run over genbook's year.
add_executable(bench_interrupted_rebuild ${CMAKE_CURRENT_LIST_DIR}/bench_interrupted_rebuild.cpp)
target_link_libraries(bench_interrupted_rebuild PRIVATE kem_genbook)
