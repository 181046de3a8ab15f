# Include from a test area's CMakeLists.txt to get the `schemekit` target once.
if(NOT TARGET schemekit)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_BINARY_DIR}/tests/support)
endif()
