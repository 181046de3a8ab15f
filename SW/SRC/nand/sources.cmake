set(NAND_ENGINE_SOURCES
  nand/NANDAPI.cpp
  nand/NANDAPI_SM.cpp
)
