# Module frame. LM_Phapi must stay first: its static initialiser runs before all others.
set(NAND_FRAME_SOURCES
  frame/LM_Phapi.cpp
  frame/ModHeap.cpp
  frame/lmcon.cpp
  frame/TWAlgorithm.cpp
  frame/FlashAlg.cpp
  frame/DeviceTables.cpp
  frame/main.cpp
  frame/lm_alg.cpp
)
