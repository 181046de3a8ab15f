# Scheme framework and the shared spare-area codes.
set(NAND_BBM_SOURCES
)
