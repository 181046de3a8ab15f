# Shared spare-area codes (Hamming, Reed-Solomon, BCH), each beside its owner.
set(NAND_CODE_SOURCES
  bbm/GaloisField.cpp                      # GF(2^m) arithmetic and BCH generators: base of the BCH and RS codes below
  bbm/BchEncoder.cpp                       # table-driven binary BCH encoder: base of the BCH codes below
  bbm/RsEncoder.cpp                        # table-driven Reed-Solomon encoder: base of the RS codes below
  bbm/Hamming.cpp                          # line and column parities: base of the Hamming codes below
  bbm/EccGen3.cpp                          # 3-byte Hamming of 512 bytes: 0x10 0x1C 0x21 0x4D 0x5F 0x70 0xAC 0xDA 0x106 0x12C
  bbm/controller/make_ecc_512byte.cpp      # first i.MX NFC Hamming codes: 0x86 0xAD 0x10E
  bbm/controller/ComputeNFC_ECC.cpp        # i.MX25/35 NFC Reed-Solomon, GF(2^9): 0xA0 0xB8 0xDC 0xEA 0xFC
  bbm/controller/ReedSolomonECC.cpp        # Reed-Solomon over GF(2^10), t = 4: 0x9C 0xF2 0x134 0x13E
  bbm/imx/BCH_8bits_m13.cpp                # i.MX28/i.MX6 boot ROM BCH, t = 8: 0x119 0x145 0x146
  bbm/bbt/Ecc_bch_1kIn_Out32Byte.cpp       # BCH-18 on 1024-byte units: the ZV schemes 0xE3 0xF4 0x110 0x11D 0x12F 0x135 0x13A 0x13F 0x143
  bbm/bbt/nand_calculate_ecc_BRCM_bch.cpp  # general BCH t = 1..40: 0xC1 0xFA 0x113 0x118 0x135
  bbm/bbt/CalcBCH8m3ECC.cpp                # BCH t = 2..40, two fields: 0xE8 0x133
  bbm/bbt/Bch7ByteEcc.cpp                  # 7-byte BCH-4 of table and boot pages: 0x75 0x131
  bbm/bbt/BCH12.cpp                        # BCH-12 of the replacement-table page: 0x12E
  bbm/bbt/IceraCodes.cpp                   # ICERA boot-area checksum, fragment code and BCH-4: 0x98 0xF0
  bbm/skip/SkipBchCodes.cpp                # BCH codes of the skip table/header schemes: 0x75 0xB1 0xB7 0xC5 0x10B 0x12E 0x131
  bbm/reserved/Monahans_BCH.cpp            # boot-ROM BCH-16, GF(2^15): 0x6C 0x8E 0xC9 0xE1 0xE6 0xE9 0xF8 0x11E
  bbm/mediatek/GetECCVal.cpp               # MediaTek sector code, spare code 1: 0x63 0x9D 0xB2 0xB9
  bbm/mediatek/SetSpareAreaValues_Ver2.cpp # MediaTek spare code 2: 0x9D 0xB2 0xB9
  bbm/reserved/ECC_Monahans_6BYTE.cpp      # Monahans 6-byte sector code: 0x6C 0x8E 0xC9 0xE1 0xE6 0xE9 0xF8 0x11E
  bbm/reserved/ECC_Monahans_2_3BByte.cpp   # Atmel-style inverted Hamming: 0xC9
  bbm/replacement/GbbmHammingCode4.cpp     # ZEB large-page 4-byte code: 0x4D
  bbm/replacement/AdiXsrGetECC.cpp         # ADI XSR/HiFFS 3-byte code: 0xA3 0xAC
  bbm/replacement/ECC_GenM.cpp             # GBBM2 XSR large-page sector code: 0x106
  bbm/reserved/DclEccGenerate.cpp          # FlashFX 512-byte Hamming: 0x4C 0xD2 0xD4
  bbm/reserved/GenerateECCandCRC_512.cpp   # Wrenfold information-page code and CRC-16: 0xDE
  bbm/reserved/enc_reg.cpp                 # PocketMory BCH-4 with overall parity: 0x6F
  bbm/reserved/NANDCalcSwEcc.cpp           # BCM5892 24-bit software Hamming: 0xCE 0xD0 0x107
  bbm/skip/calc_crc.cpp                    # CRC-32 of the bad-block list page: 0x27
  bbm/skip/CalculateECC_SpareArea.cpp      # check words of the file system bad-block page: 0xA6
  bbm/skip/FS__ECC256_Calc.cpp             # single-error code of 256 bytes: 0x136
  bbm/skip/shm_gen_ecc520.cpp              # Reed-Solomon of 528-byte system-block units: 0x76
  bbm/skip/iGenBch.cpp                     # BCH-12 of update-area page chunks: 0x10D
  bbm/Crc32.cpp                            # reflected CRC-32 without final inversion: 0xCE 0xD0 0xFA 0xFD 0x107
  bbm/partition/UbiEcHeader.cpp            # UBI erase-counter header of a fresh block: 0xFA 0xFD
  bbm/partition/Bch8ReversedChunk.cpp      # BCH-8 over reversed 512-byte chunks: 0xFD
  bbm/skip/tools_calculate_ecc.cpp         # region schemes' 24-bit parity check code: 0x33 0x41
  bbm/skip/make_ecc_256word.cpp            # Hamming of 256 little-endian words: 0x54
)
