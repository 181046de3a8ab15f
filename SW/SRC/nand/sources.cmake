set(NAND_ENGINE_SOURCES
  nand/stdnand.cpp
  nand/StdNand_MT29FOTP.cpp
)
