# Shared spare-area codes (Hamming, Reed-Solomon, BCH), each beside its owner.
set(NAND_CODE_SOURCES
)
