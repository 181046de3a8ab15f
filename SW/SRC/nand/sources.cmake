set(NAND_ENGINE_SOURCES
  nand/stdnand.cpp
  nand/StdNand_MT29FOTP.cpp
  nand/NANDAPI.cpp
  nand/NANDAPI_SM.cpp
)
