# The fixture rows and the job inputs both conformance suites run from.
# Include from a suite's CMakeLists.txt to get the `conformance_common` target once.
if(NOT TARGET conformance_common)
  add_library(conformance_common STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobInputs.cpp)
  target_include_directories(conformance_common PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(conformance_common PUBLIC simhost GTest::gtest)
endif()

# Whole jobs of a row on the simulated board (the board suite, the fault matrix).
if(NOT TARGET conformance_board)
  add_library(conformance_board STATIC ${CMAKE_CURRENT_LIST_DIR}/BoardJob.cpp)
  target_link_libraries(conformance_board PUBLIC conformance_common nandalg::whole simrig)
  target_compile_options(conformance_board PRIVATE -fno-rtti -fno-sanitize=vptr)
endif()
