# Runs the check of tests-only headers on the tree ROOT, whose product
# folders DIRS names (separated by commas).
include(${LUMIVEX_SOURCE_DIR}/cmake/LayerCheck.cmake)
string(REPLACE "," ";" dirs "${DIRS}")
lumivex_check_testing_includes(${ROOT} ${dirs})
message(STATUS "No product code includes a tests-only header")
