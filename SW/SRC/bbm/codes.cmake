# Shared spare-area codes (Hamming, Reed-Solomon, BCH), each beside its owner.
set(NAND_CODE_SOURCES
  bbm/GaloisField.cpp
  bbm/BchEncoder.cpp
  bbm/RsEncoder.cpp
  bbm/Hamming.cpp
  bbm/EccGen3.cpp
  bbm/controller/make_ecc_512byte.cpp
  bbm/controller/ComputeNFC_ECC.cpp
  bbm/controller/ReedSolomonECC.cpp
  bbm/imx/BCH_8bits_m13.cpp
  bbm/bbt/Ecc_bch_1kIn_Out32Byte.cpp
  bbm/bbt/nand_calculate_ecc_BRCM_bch.cpp
  bbm/bbt/CalcBCH8m3ECC.cpp
  bbm/skip/SkipBchCodes.cpp
  bbm/reserved/Monahans_BCH.cpp
  bbm/mediatek/GetECCVal.cpp
  bbm/mediatek/SetSpareAreaValues_Ver2.cpp
  bbm/reserved/ECC_Monahans_6BYTE.cpp
  bbm/reserved/ECC_Monahans_2_3BByte.cpp
  bbm/replacement/GbbmHammingCode4.cpp
  bbm/replacement/AdiXsrGetECC.cpp
  bbm/replacement/ECC_GenM.cpp
  bbm/reserved/DclEccGenerate.cpp
  bbm/reserved/GenerateECCandCRC_512.cpp
  bbm/skip/calc_crc.cpp
  bbm/skip/CalculateECC_SpareArea.cpp
  bbm/skip/FS__ECC256_Calc.cpp
  bbm/skip/shm_gen_ecc520.cpp
  bbm/skip/iGenBch.cpp
  bbm/Crc32.cpp
  bbm/partition/UbiEcHeader.cpp
  bbm/partition/Bch8ReversedChunk.cpp


  bbm/skip/tools_calculate_ecc.cpp
  bbm/skip/make_ecc_256word.cpp
)
