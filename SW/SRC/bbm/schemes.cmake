# One file per scheme, in registry order. The order of this list is the order of
# registration at start-up; a test checks it against the registry table.
set(NAND_SCHEME_SOURCES
)
