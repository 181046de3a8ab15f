# Scheme framework: the abstract scheme, its lists and services, the registry.
set(NAND_BBM_SOURCES
  bbm/BadBlockMgr.cpp
)
