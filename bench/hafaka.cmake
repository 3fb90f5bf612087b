# Issuing-window benchmark (run by hand): the window opened for a tax
# invoice/receipt and a customer chosen over 30,000 customers, a journal of
# 1,000,000 movements and 100,000 document movements.
add_executable(bench_hafaka ${CMAKE_CURRENT_LIST_DIR}/bench_hafaka.cpp)
target_link_libraries(bench_hafaka PRIVATE kem_issuing kem_genbook Qt6::Widgets)
