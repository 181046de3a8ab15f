#include "Targets.h"

namespace fuzzkit {

const std::vector<Target>& Targets() {
  // Small devices for the UBI tables; the kit's 2048-block device elsewhere.
  const Bounds small{256, 4}, big{2048, 64};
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
  };
  return t;
}

}  // namespace fuzzkit
