# One file per scheme, in registry order: only files that register a scheme
# (BBM_REGISTER_SCHEME). The order of this list is the order of registration at
# start-up; a test checks it against the registry table, and the configure step
# refuses a registering file under bbm/ that is missing here or listed twice.
# Models and helpers shared by schemes go in helpers.cmake.
set(NAND_SCHEME_SOURCES
  bbm/BBMgr_None.cpp                              # 0x0
  bbm/BBMgr_Skip.cpp                              # 0x1
  bbm/skip/BBMgr_MODE4.cpp                        # 0x35
  bbm/skip/BBMgr_MODE5.cpp                        # 0x48
  bbm/reserved/BBMgr_FS.cpp                       # 0xB
  bbm/replacement/BBMgr_GBBM2.cpp                 # 0x21
  bbm/replacement/BBMgr_GBBM2_UPCB.cpp            # 0x1C
  bbm/skip/BBMgr_Skip_Zarnwick.cpp                # 0x27
  bbm/skip/BBMgr_Kestrelax2.cpp                   # 0x33
  bbm/skip/BBMgr_Skip_BBMark.cpp                  # 0x3C
  bbm/reserved/BBMgr_SamMS.cpp                   # 0x10
  bbm/skip/BBMgr_1000_Logical_Block_Skip.cpp      # 0x15
  bbm/skip/BBMgr_1000_Logical_Block_Skip_2.cpp    # 0x36
  bbm/skip/BBMgr_Kestrelax2_1.cpp                 # 0x41
  bbm/skip/BBMgr_Skip_Partition.cpp               # 0x42
  bbm/BBMgr_Qualcomm.cpp                          # 0x6
  bbm/BBMgr_QualcommMPF.cpp                       # 0x1A
  bbm/partition/BBMgr_QualcommEFS.cpp           # 0x9
  bbm/skip/BBMgr_Skip_Ralvenor.cpp                # 0x58
  bbm/skip/BBMgr_Skip_QDS.cpp                     # 0x54
  bbm/skip/BBMgr_Zarn_MultiPartition.cpp          # 0x5D
  bbm/skip/BBMgr_Skip_RGB.cpp                     # 0x5E
  bbm/BBMgr_GenericMPF.cpp                        # 0x74
  bbm/partition/BBMgr_XLoader_Skip.cpp            # 0x72
  bbm/partition/BBMgr_QualcommMPF_21.cpp        # 0x73
  bbm/skip/BBMgr_Skip_MLC.cpp                     # 0x62
  bbm/replacement/BBMgr_GBBM22_TLRImageFormat.cpp # 0x5F
  bbm/skip/BBMgr_Skip_PrivateArea.cpp             # 0x6B
  bbm/reserved/BBMgr_Monahans.cpp               # 0x6C
  bbm/replacement/BBMgr_GBBM22_OBRI.cpp          # 0x70
  bbm/skip/BBMgr_Skip_Partition_OMAP_boot.cpp     # 0x78
  bbm/reserved/BBMgr_SAM_PocketMory.cpp           # 0x6F
  bbm/reserved/BBMgr_Datalight_v3.cpp            # 0x4C
  bbm/skip/BBMgr_Marvell.cpp                      # 0x69
  bbm/mediatek/BBMgr_MTK.cpp                      # 0x63
  bbm/skip/BBMgr_YOR_No_Map.cpp                   # 0x7F
  bbm/controller/BBMgr_NFC_ECC_Multiple_Parition.cpp # 0x81
  bbm/skip/BBMgr_Skip_MX31.cpp                    # 0x86
  bbm/skip/BBMgr_Oskary_Nav_Skip.cpp              # 0x17
  bbm/partition/BBMgr_Qualcomm6280EFS.cpp       # 0x38
  bbm/skip/BBMgr_Skip_MLC2.cpp                    # 0x8A
  bbm/skip/BBMgr_Skip_MLC4.cpp                    # 0xB0
  bbm/skip/BBMgr_Skip_MLC5.cpp                    # 0xBA
  bbm/skip/BBMgr_ReadBack.cpp                     # 0x8C
  bbm/reserved/BBMgr_TI_XL_FFX3.cpp               # 0x8D
  bbm/reserved/BBMgr_Datalight_v3_MVECC.cpp       # 0x8E
  bbm/skip/BBMgr_Skip_Partition_NO_OMAP_boot.cpp  # 0x95
  bbm/skip/BBMgr_Durmaven_Nav_Skip.cpp            # 0x96
  bbm/partition/BBMgr_QualcommSkipEFS.cpp       # 0x2B
  bbm/bbt/BBMgr_ICERA.cpp                         # 0x98
  bbm/partition/BBMgr_InfinionMPF.cpp             # 0x88
  bbm/partition/BBMgr_SkipMPF_MLC.cpp             # 0x99
  bbm/skip/BBMgr_Skip_MLC3.cpp                    # 0x8B
  bbm/bbt/BBMgr_MixedStyleMPF.cpp                 # 0x9C
  bbm/mediatek/BBMgr_MTK_FDM45.cpp                # 0x9D
  bbm/controller/BBMgr_NFC_GMPF_LinBBT.cpp       # 0xA0
  bbm/replacement/BBMgr_GBBM2_ZEB_RFS121.cpp      # 0x4D
  bbm/skip/BBMgr_Skip_HCC_EFFS.cpp                # 0xA6
  bbm/controller/BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp   # 0xAD
  bbm/reserved/BBMgr_Kelvane_NAND.cpp           # 0xAE
  bbm/reserved/BBMgr_EMP_SDKR2A.cpp             # 0x92
  bbm/skip/BBMgr_Skip_Atmel_Largepage.cpp         # 0xB5
  bbm/partition/BBMgr_ZK310_Broadcom.cpp          # 0x56
  bbm/skip/BBMgr_Skip_MX51.cpp                    # 0xB1
  bbm/skip/BBMgr_Skip_iMX51_2Kpage.cpp            # 0xC5
  bbm/partition/BBMgr_MPF_Uboot.cpp               # 0xB8
  bbm/skip/BBMgr_Skip_Partition_Table.cpp         # 0xB7
  bbm/partition/BBMgr_VeltrinMPF.cpp              # 0xBE
  bbm/reserved/BBMgr_Skip_Monahans_ECC.cpp      # 0xC0
  bbm/reserved/BBMgr_Monahans_AtmelECC.cpp      # 0xC9
  bbm/reserved/BBMgr_Datalight_v33.cpp            # 0xCE
  bbm/skip/BBMgr_PyrelleSkipType.cpp              # 0xCB
  bbm/reserved/BBMgr_Datalight_v33_BCM5892.cpp    # 0xD0
  bbm/skip/BBMgr_Block0Only.cpp                   # 0xD1
  bbm/replacement/BBMgr_ADI_XSR.cpp               # 0xAC
  bbm/mediatek/BBMgr_MTK_RFN.cpp                  # 0xB2
  bbm/mediatek/BBMgr_MTK_QLM.cpp                  # 0x94
  bbm/reserved/BBMgr_Datalight_v41.cpp           # 0xD2
  bbm/reserved/BBMgr_Datalight_v41_OMAP.cpp      # 0xD4
  bbm/mediatek/BBMgr_MTK_MTD_MP.cpp               # 0xD5
  bbm/reserved/BBMgr_WX_HIFFS.cpp               # 0xD6
  bbm/skip/BBMgr_Skip_Partition_V21.cpp           # 0xD7
  bbm/partition/BBMgr_Skip_MPF_OMAP.cpp           # 0xD9
  bbm/skip/BBMgr_YOR_No_Map_Config.cpp            # 0xA9
  bbm/controller/BBMgr_GMPF_NFC_IMX35_BBT.cpp    # 0xDC
  bbm/partition/BBMgr_QMP_spBBM.cpp               # 0xDB
  bbm/partition/BBMgr_JV_R710_04.cpp            # 0xB6
  bbm/reserved/BBMgr_Wrenfold_RBA.cpp           # 0xDE
  bbm/partition/BBMgr_VeltrinMPF_V2.cpp           # 0xDD
  bbm/reserved/BBMgr_BootRom.cpp                # 0xE1
  bbm/bbt/BBMgr_ZV_BBT.cpp                        # 0xE3
  bbm/reserved/BBMgr_Monahans_InternalECC.cpp   # 0xE6
  bbm/reserved/BBMgr_Monahans_InternalECC_V2.cpp# 0xE9
  bbm/mediatek/BBMgr_MTK_RFN_V306.cpp             # 0xB9
  bbm/mediatek/BBMgr_MTK_RFN_V310.cpp             # 0xE8
  bbm/reserved/BBMgr_Monahans_FX41_MIX.cpp        # 0xEC
  bbm/partition/BBMgr_MPF_DWSM.cpp                # 0xED
  bbm/partition/BBMgr_QMP_BRCM_ECC.cpp            # 0xE7
  bbm/mediatek/BBMgr_MTK_Android_NAND_6516.cpp    # 0xEE
  bbm/bbt/BBMgr_ICERA_4bitECC.cpp                 # 0xF0
  bbm/skip/BBMgr_Skip_With_ReedSolomonECC.cpp     # 0xF2
  bbm/partition/BBMgr_MBBS_MPF.cpp              # 0xF3
  bbm/skip/BBMgr_QuindelK7_Skip.cpp               # 0x76
  bbm/bbt/BBMgr_ZV_BBT_MPF.cpp                    # 0xF4
  bbm/reserved/BBMgr_Sorvanix.cpp              # 0xDA
  bbm/bbt/BBMgr_Skip_BBT.cpp                      # 0xF7
  bbm/reserved/BBMgr_Monahans_with_BCH_ECC.cpp  # 0xF8
  bbm/skip/BBMgr_Skip_BCH24EC.cpp                 # 0xFB
  bbm/partition/BBMgr_MBBS_MPF_BCH4.cpp         # 0xF9
  bbm/controller/BBMgr_MPF_MECC.cpp               # 0xEA
  bbm/skip/BBMgr_Skip_with_Check_image_ECC.cpp    # 0xFE
  bbm/controller/BBMgr_MPF_IECC.cpp               # 0x101
  bbm/controller/BBMgr_GMPF_NFC_IMX25_BBT.cpp     # 0xFC
  bbm/partition/BBMgr_PELLOXUBI.cpp              # 0xFA
  bbm/partition/BBMgr_Skip_MixedECC.cpp           # 0x103
  bbm/partition/BBMgr_Skip_ECC_BL.cpp            # 0x105
  bbm/replacement/BBMgr_Samsung_GBBM2_XSR.cpp     # 0x106
  bbm/reserved/BBMgr_Datalight_FlashFX_Tera.cpp   # 0x107
  bbm/partition/BBMgr_QualcommMPF_21_Enhance.cpp # 0x10A
  bbm/skip/BBMgr_Skip_Orvel.cpp                   # 0x10B
  bbm/controller/BBMgr_GMPF_NFC_IMX27_BBT.cpp     # 0x10E
  bbm/reserved/BBMgr_RBA_KVB25.cpp              # 0x113
  bbm/reserved/BBMgr_ADI_HiFFS.cpp              # 0xA3
  bbm/skip/BBMgr_Skip_With_3ByteECC.cpp           # 0x116
  bbm/reserved/BBMgr_RBA_KVB14.cpp              # 0x115
  bbm/reserved/BBMgr_QualcommMPF_21_FlashFX_Pro_4.cpp # 0x117
  bbm/reserved/BBMgr_RBA_KVB22.cpp              # 0x118
  bbm/imx/BBMgr_GMPF_NFC_IMX28_BBT.cpp            # 0x119
  bbm/controller/BBMgr_MPF_DaVinci.cpp            # 0x11C
  bbm/skip/BBMgr_MarvellMPF.cpp                   # 0x11B
  bbm/skip/BBMgr_SKIP_OMAP4QT4100.cpp             # 0xE4
  bbm/skip/BBMgr_VeltrinMPF_V3.cpp                # 0x100
  bbm/partition/BBMgr_BBM_VIMG.cpp                # 0x4B
  bbm/partition/BBMgr_PelloxKDLMPF.cpp            # 0x9A
  bbm/partition/BBMgr_UBIFSMPF.cpp               # 0x11A
  bbm/reserved/BBMgr_RBA4BCM.cpp                # 0xC1
  bbm/skip/BBMgr_VeltrinMPF_V21.cpp               # 0xA7
  bbm/partition/BBMgr_Carvend.cpp                 # 0x109
  bbm/bbt/BBMgr_M7000_MPF_BBT.cpp                 # 0x75
  bbm/BBMgr_None_IgnoreBB.cpp                     # 0x111
  bbm/partition/BBMgr_Carvend_UBI.cpp             # 0x114
  bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2.cpp            # 0x110
  bbm/controller/BBMgr_GMPF_Xilinx_ECC_BBT.cpp    # 0x121
  bbm/controller/BBMgr_GMPF_MPC8313_ECC_BBT.cpp   # 0x123
  bbm/skip/BBMgr_Skip_VRL.cpp                     # 0x10D
  bbm/mediatek/BBMgr_Skip_MTK8636.cpp             # 0x122
  bbm/reserved/BBMgr_Reserve_BBT.cpp            # 0x11E
  bbm/reserved/BBMgr_Mixed_KQ2012.cpp           # 0x11F
  bbm/partition/BBMgr_J6XX_UBIFS.cpp             # 0x104
  bbm/skip/BBMgr_VeltrinMPF_V4.cpp                # 0x124
  bbm/partition/BBMgr_QMP_with_Partial_OOB_Region.cpp # 0x125
  bbm/partition/BBMgr_Skip_With_3ByteSAMECC.cpp   # 0x127
  bbm/skip/BBMgr_VeltrinMPF_V41.cpp               # 0x126
  bbm/skip/BBMgr_MP_with_MX6BCH_ECC.cpp           # 0x128
  bbm/partition/BBMgr_QMP_v21_En_with_BB_Limitation.cpp # 0x12A
  bbm/partition/BBMgr_XR4415E_MICRON_UBI.cpp     # 0xFD
  bbm/skip/BBMgr_SkipWithECC.cpp                  # 0x12B
  bbm/bbt/BBMgr_ST_SKIP_BBT.cpp                   # 0x11D
  bbm/partition/BBMgr_BBM_PYR.cpp                # 0x12C
  bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT.cpp      # 0x12F
  bbm/bbt/BBMgr_MP_BBT_with_12BitECC.cpp          # 0x12E
  bbm/bbt/BBMgr_SkipWithBBT7ByteECC.cpp           # 0x131
  bbm/partition/BBMgr_QualcommMultiFormat_21.cpp # 0x132
  bbm/controller/BBMgr_GMPF_BCH24_45_ECC_BBT.cpp  # 0x130
  bbm/bbt/BBMgr_Skip_With_Block0_BBT.cpp          # 0x133
  bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_BCH4.cpp          # 0x135
  bbm/skip/BBMgr_Segger_StorageLayer.cpp          # 0x136
  bbm/partition/BBMgr_Skip_BCH4.cpp               # 0x137
  bbm/bbt/BBMgr_TAVO_MPF_BBT2.cpp                 # 0x134
  bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_BCH8.cpp          # 0x13A
  bbm/partition/BBMgr_NewKLA.cpp                  # 0x139
  bbm/skip/BBMgr_Skip_BB_With_Hamming_Ecc.cpp     # 0x13B
  bbm/partition/BBMgr_QualcommMPF_21_MaxBB.cpp  # 0x13C
  bbm/controller/BBMgr_MPF_DaVinci_BBT.cpp        # 0x13E
  bbm/bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.cpp        # 0x13F
  bbm/skip/BBMgr_Ship_With_Segger_Emfile.cpp      # 0x13D
  bbm/skip/BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc.cpp# 0x142
  bbm/bbt/BBMgr_Skip_BBT_MPF_QP47ECC_HCC.cpp      # 0x143
  bbm/imx/BBMgr_Skip_DBBT_MPF_BCH8_iMX6.cpp       # 0x145
  bbm/imx/BBMgr_GMPF_NFC_IMX6_BBT.cpp             # 0x146
  bbm/skip/BBMgr_BBM_Skip_ZV_BCH4_32B_Spare.cpp   # 0x149
)

# ---- configure-time check: every registering file listed once ------------------
function(nand_check_scheme_list)
  set(_root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${_root} ${_root}/bbm/*.cpp)
  set(_seen "")
  foreach(_f IN LISTS NAND_SCHEME_SOURCES)
    if(_f IN_LIST _seen)
      message(FATAL_ERROR "bbm/schemes.cmake lists ${_f} twice")
    endif()
    list(APPEND _seen ${_f})
  endforeach()
  foreach(_f IN LISTS _files)
    file(STRINGS ${_root}/${_f} _reg REGEX "^BBM_REGISTER_SCHEME\\(")
    if(_reg AND NOT _f IN_LIST NAND_SCHEME_SOURCES)
      message(FATAL_ERROR "${_f} registers a scheme but is missing from bbm/schemes.cmake")
    endif()
    if(NOT _reg AND _f IN_LIST NAND_SCHEME_SOURCES)
      message(FATAL_ERROR "${_f} is listed in bbm/schemes.cmake but registers no scheme (helpers go in helpers.cmake)")
    endif()
  endforeach()
endfunction()
nand_check_scheme_list()
