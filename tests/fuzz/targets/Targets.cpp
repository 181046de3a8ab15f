/*
 * Holds the table that ties each fuzz target's name to its entry, seed builder, number fields,
 * bounds and, where given, shard count. The seeded driver walks it by position: it calls the seed
 * builder in every case, mutates the seeds with the row's fields and bounds, and feeds the results
 * to the entry. The name also picks the corpus folder and goes into the test name and the random
 * seed, so renaming a row changes its mutations and detaches its kept inputs.
 */
#include "Targets.h"

namespace fuzzkit {

const std::vector<Target>& Targets() {
  // Small devices for the UBI tables; the kit's 2048-block device elsewhere.
  const Bounds small{256, 4}, big{2048, 64};
  // Built once, on the first call; the field lists are made then, while the seeds stay functions.
  // The last number is the shard count: the driver runs 2000 / shards inputs in each, so 6 shards
  // get 333 each, 1998 in all.
  static const std::vector<Target> t = {
      {"ubi_header", FuzzUbiHeader, UbiSeeds, UbiFields(), small},
      {"ubi_table", FuzzUbiTable, UbiSeeds, UbiFields(), small},
      {"mtk_im_parse", FuzzMtkImParse, MtkImSeeds, MtkImFields(), big},
      {"mtk_im_file", FuzzMtkImFile, MtkImSeeds, MtkImFields(), big, 6},
      {"rfn_fmd4", FuzzRfnFmd4, RfnFmd4Seeds, RfnFmd4Fields(), big, 6},
      {"rfn_fmd5", FuzzRfnFmd5, RfnFmd5Seeds, RfnFmd5Fields(), big, 4},
      {"mtk_regions", FuzzMtkRegions, MtkRegionSeeds, RegionFields(), big, 8},
      {"fdm45_regions", FuzzFdm45Regions, Fdm45RegionSeeds, RegionFields(), big, 8},
      {"st_table_pages", FuzzStTablePages, StTableSeeds, StTableFields(), big, 8},
      {"wrenfold_table_page", FuzzWrenfoldTablePage, WrenfoldTableSeeds, WrenfoldTableFields(), big, 6},
      {"detection_pages", FuzzDetectionPages, DetectionSeeds, DetectionFields(), big, 12},
      {"imx28_boot", FuzzImx28Boot, Imx28BootSeeds, ImxBootFields(), big, 3},
      {"imx28_chip_id", FuzzImx28ChipId, Imx28ChipIdSeeds, Imx28ChipIdFields(), big, 3},
      {"imx6_boot", FuzzImx6Boot, Imx6BootSeeds, ImxBootFields(), big, 3},
      {"imx6_skip_boot", FuzzImx6SkipBoot, Imx6SkipBootSeeds, ImxBootFields(), big, 2},
      {"mx31_boot", FuzzMx31Boot, Mx31BootSeeds, Mx31BootFields(), big, 8},
      {"mx51_boot", FuzzMx51Boot, Mx51BootSeeds, Mx51BootFields(), big, 8},
      {"imx_nfc_table_page", FuzzImxNfcTablePage, ImxNfcTablePageSeeds, ImxNfcTablePageFields(), big, 2},
      {"ubifs_header_page", FuzzUbifsHeaderPage, UbifsHeaderPageSeeds, UbiHeaderPageFields(), big, 1},
      {"j6_header_page", FuzzJ6HeaderPage, J6HeaderPageSeeds, UbiHeaderPageFields(), big, 1},
      {"pellox_image_seq", FuzzPelloxImageSeq, PelloxImageSeqSeeds, UbiHeaderPageFields(), big, 1},
      {"xr4415_image_seq", FuzzXr4415ImageSeq, Xr4415ImageSeqSeeds, UbiHeaderPageFields(), big, 1},
  };
  return t;
}

}  // namespace fuzzkit
