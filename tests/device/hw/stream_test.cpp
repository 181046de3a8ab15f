// The stream unit of the Quorvane kinds: loads from the host's mass-storage
// stream into page memory, the sequencer working from the stream bank address.
#include <cstring>

#include "HwTestKit.h"

namespace hwtest {
namespace {

class StreamTest : public HwTest {
 protected:
  void SetUp() override {
    image.resize(64 * 1024);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 7 + (i >> 9));
  }
  void BuildQv(u8 start_half = 0) {
    simhw::BoardConfig cfg = Config(0xF117, 2);
    cfg.stream_start_half = start_half;
    Build(cfg);
    host->SetImage(image);
    SetUpSequencer();
    ASSERT_TRUE(host->Errors().empty());
  }
  // A seek as the host does it: the stream moves and the unit prefills one half.
  void Seek(u64 pos) {
    u64 state = 1, p = pos, extra = 0;
    host->MassStorageSeek(ProgAPIConst::MSS_SEEK, &state, &p, &extra);
    board->StreamSeek(pos);
  }
  std::vector<u8> image;
};

TEST_F(StreamTest, LoadsFollowTheStreamAndWrapInPageMemory) {
  BuildQv();
  Seek(0);
  EXPECT_EQ(api->QV_MassStorageGetCurrentBRAMBuffer(), 0u);
  api->SD_MassStorageWaitDone();
  api->QV_MassStorageSetAddrWrapMode(true);
  api->QV_MassStorageSetBRAMAddr(0x2000);
  api->SD_MassStorageLoad(9);
  api->SD_MassStorageWaitDone();
  std::vector<u8> got(0x2000 + 9 * 512);
  api->QV_CopyBRAMBuffer(got.data(), static_cast<u32>(got.size()), 0, true);
  EXPECT_EQ(0, std::memcmp(got.data(), image.data(), got.size()));
  EXPECT_EQ(hw::Read32(NANDHardwareAPI::MS_BYTE_COUNT_REG), got.size());
  EXPECT_EQ(hw::Read32(NANDHardwareAPI::MS_BYTE_COUNT2_REG), got.size());

  // A load that runs past the end of page memory wraps to its start.
  api->QV_MassStorageSetBRAMAddr(0x4700);
  api->SD_MassStorageLoad(1);
  api->SD_MassStorageWaitDone();
  std::vector<u8> wrapped(512);
  api->QV_CopyBRAMBuffer(wrapped.data(), 512, 0x4700, false);
  const size_t at = 0x2000 + 9 * 512;  // stream position of that sector
  EXPECT_EQ(0, std::memcmp(wrapped.data(), image.data() + at, 512));
  EXPECT_TRUE(host->Errors().empty());
}

TEST_F(StreamTest, SequencerProgramsFromTheStreamBankAddress) {
  BuildQv();
  Seek(0);
  api->SD_MassStorageWaitDone();
  api->SM_Clear();
  api->SM_SetSwitchMask(2, 0);
  const u32 blocks[4] = {12, 12, 12, 12};
  u32 addr[5];
  SeqAddr(blocks, 0, addr);
  api->SM_SetNandAddr(addr, 0);
  api->QV_StartOp(AlgorithmTypes::DEV_OP_PROGRAM, simhw::kRawPageBytes, 0, true, true, 0);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0);
  for (int d = 0; d < 4; ++d) {
    u8 raw[simhw::kRawPageBytes];
    board->Dut(d)->ReadRaw(12, 0, raw);
    EXPECT_EQ(0, std::memcmp(raw, image.data(), simhw::kRawPageBytes));
  }
  // Compare of the same page from the stream: passes; from a shifted offset: fails everywhere.
  api->QV_StartOp(AlgorithmTypes::DEV_OP_VERIFY, simhw::kRawPageBytes, 0, true, false, 0);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0);
  api->QV_StartOp(AlgorithmTypes::DEV_OP_VERIFY, simhw::kRawPageBytes, 4, true, false, 0);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0xF);
  api->SM_ResetSwitchMask();
  EXPECT_TRUE(host->Errors().empty());
}

TEST_F(StreamTest, UnitFaultsRaiseError553) {
  BuildQv(1);
  Seek(0);
  EXPECT_EQ(api->QV_MassStorageGetCurrentBRAMBuffer(), 1u);
  api->SD_MassStorageLoad(4);  // still prefilling: busy
  EXPECT_EQ(host->Errors().size(), 1u);
  api->SD_MassStorageWaitDone();
  board->InjectStreamError(0x800 | 0x2000);
  api->SD_MassStorageWaitDone();
  ASSERT_EQ(host->Errors().size(), 3u);
  for (const auto& e : host->Errors()) {
    EXPECT_EQ(e.code, 553u);
    EXPECT_FALSE(e.has_text);
  }
  host->ClearRecords();
  api->QV_MassStorageSetAddrWrapMode(false);
  api->QV_MassStorageSetBRAMAddr(0x4600);
  api->SD_MassStorageLoad(2);  // past the end without wrap: the rest is dropped
  api->SD_MassStorageWaitDone();
  EXPECT_TRUE(host->Errors().empty());
}

TEST_F(StreamTest, MuxAndInputSelect) {
  BuildQv();
  api->QV_SetBRAM_Mux(2);
  EXPECT_EQ(hw::Read32(NANDHardwareAPI::MS_CTRL_REG) & 0xC0000000u, 0x80000000u);
  api->QV_SetBRAM_Mux(1);
  EXPECT_EQ(ErrorTexts(32), std::vector<std::string>{"assert failed: false"});
  EXPECT_EQ(hw::Read32(NANDHardwareAPI::MS_CTRL_REG) & 0xC0000000u, 0u);
  api->QV_DataInputSel(1);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x80) & 0x20000, 0x20000u);
  api->QV_DataInputSel(3);
  EXPECT_EQ(ErrorTexts(32).size(), 2u);
  api->QV_Reset();
  const u32 ctl = hw::Read32(NANDHardwareAPI::MS_CTRL_REG);
  EXPECT_EQ(ctl & 0x800000u, 0u);
  EXPECT_EQ((ctl >> 24) & 0x3F, 15u);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x80) & 0x20000, 0u);
}

}  // namespace
}  // namespace hwtest
