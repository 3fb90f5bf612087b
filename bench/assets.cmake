# Fixed-asset benchmark (run by hand): a register of 30,000 assets; the
# openers of the book mode seeding from the tax files, the year's
# depreciation of every asset, and the asset windows and forms over it.
add_executable(bench_assets ${CMAKE_CURRENT_LIST_DIR}/bench_assets.cpp)
target_link_libraries(bench_assets PRIVATE kem_assets kem_genbook Qt6::Widgets)
