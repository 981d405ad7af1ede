# Scanning a large inbox page and writing its header report: in-process steps,
# and the commands bench/scan_vs_grep.sh times against grep.
find_package(benchmark REQUIRED)
add_executable(bench_inbox_scan
  ${CMAKE_CURRENT_SOURCE_DIR}/inbox_scan_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/inbox_page.cpp)
target_link_libraries(bench_inbox_scan PRIVATE check benchmark::benchmark)
# Only the libraries the scan uses are loaded, so start-up costs what it would
# cost a small tool.
target_link_options(bench_inbox_scan PRIVATE -Wl,--as-needed)
