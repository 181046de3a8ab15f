# The fixture rows and the job inputs both conformance suites run from.
# Include from a suite's CMakeLists.txt to get the `conformance_common` target once.
if(NOT TARGET conformance_common)
  add_library(conformance_common STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobInputs.cpp)
  target_include_directories(conformance_common PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(conformance_common PUBLIC simhost GTest::gtest)
endif()
