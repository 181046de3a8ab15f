# Models and helpers that several schemes share; they register nothing, so
# their order does not matter.
set(NAND_SCHEME_HELPER_SOURCES
  bbm/BadBlockMarkList.cpp         # special bad-block-mark lists from mark layouts
  bbm/BlankPageSkip.cpp            # blank pages left out while programming
  bbm/ChunkLayout.cpp              # spare-area chunk layouts and the page filler
  bbm/MarkOffsetRule.cpp           # "Bad Block Marker Offset" = 1 rule
  bbm/MPFModel.cpp                 # multiple-partition model
  bbm/reserved/ReservedAreaModel.cpp # reserved-area replacement model and NR table page
  bbm/skip/Block0Fixed.cpp         # block 0 kept in physical block 0
  bbm/skip/FixedPageSkip.cpp       # fixed pages of logical block 0 left out
  bbm/skip/TablePageSkip.cpp       # table page in the first good block
  bbm/skip/ProtectedArea.cpp       # large-page check, protected-range report
  bbm/skip/SkipMPFModel.cpp        # skip-partition family model
  bbm/skip/SkipPartition.cpp       # SMP partition reader, partition placement
  bbm/skip/YorBootArea.cpp         # boot-area replacement model
  bbm/skip/ZoneSkip.cpp            # zone skip model
)
