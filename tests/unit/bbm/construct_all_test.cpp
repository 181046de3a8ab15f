// Every registered scheme builds in the aligned-buffer area behind the engine's
// object, runs a power cycle and gives back all it took.
#include <gtest/gtest.h>

#include "ModHeap.h"
#include "SchemeKit.h"
#include "nand/stdnand.h"

using namespace schemekit;

namespace {

class EveryScheme : public ::testing::TestWithParam<u32> {};

TEST_P(EveryScheme, BuildsInTheAlignedAreaAndReleasesEverything) {
  KitHost host;
  const Geometry g = Geometry::MT29C4G48();
  host.SetImage(std::vector<u8>(g.BlockBytes() * 2, 0x5A));
  const u32 heap_blocks = modheap::GetStats().live_blocks;
  {
    SchemeDriver drv(host, g);
    drv.ReserveArea(sizeof(StdNand));
    drv.Device().SetBad(1, 9);
    ASSERT_NE(drv.Construct(GetParam()), nullptr);
    EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 2u);
    drv.Initialize();
    drv.PowerUp();
    drv.Program();
    drv.PowerDown();
    drv.Destroy();
    EXPECT_TRUE(drv.Device().Violations().empty());
  }
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  EXPECT_EQ(modheap::GetStats().live_blocks, heap_blocks);
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScheme, ::testing::ValuesIn(RegisteredIds()),
                         [](const ::testing::TestParamInfo<u32>& i) {
                           char name[16];
                           std::snprintf(name, sizeof name, "id_0x%X", i.param);
                           return std::string(name);
                         });

}  // namespace
