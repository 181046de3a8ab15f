# Models and helpers that several schemes share; they register nothing, so
# their order does not matter.
set(NAND_SCHEME_HELPER_SOURCES
  bbm/BadBlockMarkList.cpp         # special bad-block-mark lists from mark layouts
  bbm/BlankPageSkip.cpp            # blank pages left out while programming
  bbm/ChunkLayout.cpp              # spare-area chunk layouts and the page filler
  bbm/MarkOffsetRule.cpp           # "Bad Block Marker Offset" = 1 rule
  bbm/MPFModel.cpp                 # multiple-partition model
  bbm/BlockPlacementCheck.cpp      # placement check before programming
  bbm/controller/NfcTableHeader.cpp # table header of 528-byte sectors and its parity self-test
  bbm/bbt/ZVTable.cpp              # ZV bad-block table pages, table blocks and code
  bbm/bbt/ZVPartitionModel.cpp     # partitioned ZV schemes
  bbm/controller/PartitionTemplate.cpp # controller-layout partition template and table writer
  bbm/controller/ImxNfcTemplate.cpp # i.MX NFC table page and read-back on the template
  bbm/controller/TwoBitTable.cpp   # two-bit bad-block table format and reader
  bbm/imx/BootStructures.cpp       # i.MX FCB check, DBBT and chip-identification pages, DBBT reader
  bbm/partition/UbiImageHeader.cpp # partition table in a UBI image
  bbm/partition/UbiPartitionScheme.cpp  # UBI partition model
  bbm/replacement/GbbmAreas.cpp    # GBBM areas, their checks, data-block translation
  bbm/replacement/GbbmPageAssembly.cpp # GBBM v2.2 and XSR special pages assembled per socket
  bbm/replacement/GbbmPartitions.cpp # GBBM partition entries, record and XSRPARTI page
  bbm/replacement/GbbmPcbPages.cpp # GBBM header, map and spare bytes, sector assembly
  bbm/replacement/GbbmReplacement.cpp # GBBM special blocks and replacements
  bbm/mediatek/MTKFileTransModel.cpp # MediaTek file-transfer layout (0x63, 0x9D)
  bbm/mediatek/MTKRegionWalk.cpp   # MediaTek skip placement, limits and region walk
  bbm/mediatek/MTKImFile.cpp       # MediaTek V310 IM file parser
  bbm/mediatek/MTKRfnModel.cpp     # MediaTek RFN layout (0xB2, 0xB9)
  bbm/PartitionGaps.cpp            # gap announcement over a partition table
  bbm/partition/PartitionSkipWalk.cpp # skip walk of one partition on one socket
  bbm/SocketMaps.cpp               # per-socket block maps: allocation, translation, null slots
  bbm/partition/EfsLayout.cpp      # code partition and file-system region
  bbm/partition/MbbsPartitions.cpp # "ALG_MBBS" partitions and their group placements
  bbm/partition/PartitionModelV21.cpp  # version 2.1 partition model
  bbm/reserved/ReservedAreaModel.cpp # reserved-area replacement model and NR table page
  bbm/reserved/FlashFXModel.cpp    # FlashFX 3.0 reserved area, map blocks and translation
  bbm/reserved/FlashFXHeaderModel.cpp # FlashFX 3.3 and Tera reserved area and header page
  bbm/reserved/FlashFXComposite.cpp # sub-schemes and the FlashFX region of the composites
  bbm/reserved/FlashFXMapPage.cpp  # FlashFX 3.0 map page
  bbm/reserved/FlashFXMapWalk.cpp  # Marvell FlashFX map walk
  bbm/reserved/FlashFXParity.cpp   # parity bit of the map page fields
  bbm/reserved/HiffsMapSector.cpp  # HiFFS map sector and its replacement walk
  bbm/reserved/RbaTableModel.cpp   # reserved-block redirection and RBA table page
  bbm/reserved/ReservedCountCheck.cpp # sockets with more bad blocks than reserved blocks
  bbm/skip/Block0Fixed.cpp         # block 0 kept in physical block 0
  bbm/skip/FixedPageSkip.cpp       # fixed pages of logical block 0 left out
  bbm/skip/TablePageSkip.cpp       # table page in the first good block
  bbm/skip/ProtectedArea.cpp       # large-page check, protected-range report
  bbm/skip/SkipMPFModel.cpp        # skip-partition family model
  bbm/skip/SkipPartition.cpp       # SMP partition reader, partition placement
  bbm/skip/YorBootArea.cpp         # boot-area replacement model
  bbm/skip/ZoneSkip.cpp            # zone skip model
  bbm/skip/ImxBootSkip.cpp         # i.MX boot-structure skip model
  bbm/skip/Kestrelax2Regions.cpp   # region layout with a management page
  bbm/skip/TopDownPlacement.cpp    # last logical blocks on the highest good blocks
  bbm/skip/WorkSpaceCopies.cpp     # work-space areas: image data and per-socket copies
)
