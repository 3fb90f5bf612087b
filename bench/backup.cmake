# Backup benchmark (run by hand): a business file of 2 GiB packed and unpacked.
add_executable(bench_backup ${CMAKE_CURRENT_LIST_DIR}/bench_backup.cpp)
target_link_libraries(bench_backup PRIVATE kem_backup kem_genbook)
