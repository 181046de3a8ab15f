# One file per scheme, in registry order. The order of this list is the order of
# registration at start-up; a test checks it against the registry table.
set(NAND_SCHEME_SOURCES
  bbm/BBMgr_None.cpp                                # 0x0
  bbm/BBMgr_Skip.cpp                                # 0x1
  bbm/BBMgr_Qualcomm.cpp                            # 0x6
  bbm/skip/BBMgr_Skip_Ralvenor.cpp                  # 0x58
  bbm/skip/BBMgr_Zarn_MultiPartition.cpp            # 0x5D
  bbm/skip/BBMgr_Skip_RGB.cpp                       # 0x5E
  bbm/skip/BBMgr_Skip_MLC.cpp                       # 0x62
  bbm/skip/BBMgr_Skip_MLC2.cpp                      # 0x8A
  bbm/skip/BBMgr_Skip_MLC4.cpp                      # 0xB0
  bbm/skip/BBMgr_Skip_MLC5.cpp                      # 0xBA
  bbm/skip/BBMgr_ReadBack.cpp                       # 0x8C
  bbm/skip/BBMgr_Skip_MLC3.cpp                      # 0x8B
  bbm/skip/BBMgr_Skip_Atmel_Largepage.cpp           # 0xB5
  bbm/skip/BBMgr_Skip_with_Check_image_ECC.cpp      # 0xFE
  bbm/skip/BBMgr_Skip_With_3ByteECC.cpp             # 0x116
  bbm/skip/BBMgr_SKIP_OMAP4QT4100.cpp               # 0xE4
  bbm/BBMgr_None_IgnoreBB.cpp                       # 0x111
  bbm/skip/BBMgr_SkipWithECC.cpp                    # 0x12B
  bbm/skip/BBMgr_Skip_BB_With_Hamming_Ecc.cpp       # 0x13B
  bbm/skip/BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc.cpp # 0x142
  bbm/skip/BBMgr_BBM_Skip_ZV_BCH4_32B_Spare.cpp     # 0x149
)
