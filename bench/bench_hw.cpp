// Bus speed of the simulated board through the FPGA driver: one page program
// and one page compare on four sockets through the sequencer primitives, and
// the processor-driven gang write of one page.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "nand/NANDAPI.h"
#include "rig/Programmer.h"

namespace {

using namespace AlgorithmTypes;

constexpr u32 kPage = simhw::kRawPageBytes;

// Test bench for one benchmark: a simulated board, the driver on top of it and one page of data.
// It also offers the few processor-driven NAND cycles the benchmarks need for setup.
struct Rig {
  std::unique_ptr<simrig::Programmer> prog;
  NANDHardwareAPI* api = nullptr;
  std::vector<u8> page;

  Rig() : prog(std::make_unique<simrig::Programmer>()), page(kPage) {
    // A fixed pattern starting 7, 20, 33. As 13 is odd, any 256 consecutive bytes hold each value
    // once.
    for (u32 i = 0; i < kPage; ++i) page[i] = static_cast<u8>(i * 13 + 7);
    // These members are static and outlive a Rig, so the flag is cleared before the new host is
    // registered.
    LM_Phapi::m_initialized = false;
    LM_Phapi::LMRegisterAPI(&prog->Host());
    api = NANDHardwareAPI::CreateObj();
    api->Initialize(&prog->Host(), false);
    api->SetFPGADefaults();
    NAND_API_PARMS p = {kPage, 5, 8, 0, 1, 0};
    api->SM_InitNandParameters(&p);
    api->InitPins(PIN_CE, PIN_WE, PIN_OE, PIN_ALE, PIN_CLE);
    hw::Write16(prog->Board().CompareMaskAddr(), 0xFF00);
  }
  ~Rig() {
    // The body runs before prog is destroyed, so the driver is deleted and the static host pointer
    // cleared while the host still exists.
    api->DeleteObj();
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
  }
  u32 Gang() { return prog->Board().GangSktAddr(); }
  void Cmd(u8 c) {
    // The byte is taken as a command only while CLE is high, so the line is raised for just this
    // write.
    api->SetCLE(true);
    hw::Write16(Gang(), c);
    api->SetCLE(false);
  }
  void Row(u32 block, u32 page, bool col) {
    const u32 row = block * simhw::kPagesPerBlock + page;
    // With col, two zero column cycles go first; without it only the three row cycles are sent, as
    // a block erase expects. Row 0x0283 goes out as 83, 02, 00.
    for (int k = col ? 0 : 2; k < 5; ++k) {
      const u16 b = static_cast<u16>(k < 2 ? 0 : (row >> (8 * (k - 2))) & 0xFF);
      const u16 v[4] = {b, b, b, b};
      api->AddrWriteSet(v);
    }
  }
  void Erase(u32 block) {
    Cmd(0x60);
    Row(block, 0, false);
    Cmd(0xD0);
    // Nothing is polled here: the simulated clock is moved on by the erase time so that the block
    // is ready.
    prog->Board().AdvanceNs(simhw::DeviceTiming().tBERS_ns);
  }
  static void SeqAddr(u32 block, u32 page, u32 out[5]) {
    const u32 row = block * simhw::kPagesPerBlock + page;
    out[0] = out[1] = 0;
    // The multiplication copies a byte into all four lanes, one per socket: 0x83 becomes
    // 0x83838383.
    for (int k = 0; k < 3; ++k) out[2 + k] = ((row >> (8 * k)) & 0xFF) * 0x01010101u;
  }
};

void BM_SequencerPageProgram4(benchmark::State& state) {
  Rig r;
  r.api->SM_Clear();
  r.api->SM_SetSwitchMask(2, 1);
  u32 page = 0, bank = 0;
  const u64 t0 = r.prog->Board().NowNs();
  for (auto _ : state) {
    // A full block must be erased before its pages can be programmed again. PauseTiming stops only
    // the benchmark's clock; the board's clock runs on, so the erase time is part of
    // sim_us_per_page.
    if (page == simhw::kPagesPerBlock) {
      state.PauseTiming();
      // Erase drives the bus from the processor, so the sequencer's switch mask is lifted first
      // and set again afterwards.
      r.api->SM_ResetSwitchMask();
      r.Erase(10);
      r.api->SM_SetSwitchMask(2, 1);
      page = 0;
      state.ResumeTiming();
    }
    u32 addr[5];
    Rig::SeqAddr(10, page, addr);
    r.api->SM_SetNandAddr(addr, bank);
    r.api->CopyData2BRAM(r.page.data(), bank, kPage);
    r.api->SM_DataWriteBuff8(kPage, bank);
    // The result is awaited in each iteration, so the figure covers whole page programs without
    // overlap between the banks.
    benchmark::DoNotOptimize(r.api->SM_ProgData_GetResult());
    bank ^= 1;
    ++page;
  }
  state.counters["sim_us_per_page"] =
      static_cast<double>(r.prog->Board().NowNs() - t0) / 1000.0 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPage * 4);
}
BENCHMARK(BM_SequencerPageProgram4);

void BM_SequencerPageCompare4(benchmark::State& state) {
  Rig r;
  // All four sockets get the same page that is later compared, so the loop measures the matching
  // case.
  for (int d = 0; d < 4; ++d) r.prog->Board().Dut(d)->Preload(11, 0, r.page.data(), kPage);
  r.api->SM_Clear();
  r.api->SM_SetSwitchMask(2, 1);
  u32 addr[5];
  Rig::SeqAddr(11, 0, addr);
  u32 bank = 0;
  const u64 t0 = r.prog->Board().NowNs();
  for (auto _ : state) {
    r.api->SM_SetNandAddr(addr, bank);
    r.api->CopyData2BRAM(r.page.data(), bank, kPage);
    r.api->SM_DataCompareBuff8(kPage, bank, true);
    benchmark::DoNotOptimize(r.api->SM_VerData_GetResult());
    bank ^= 1;
  }
  state.counters["sim_us_per_page"] =
      static_cast<double>(r.prog->Board().NowNs() - t0) / 1000.0 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPage * 4);
}
BENCHMARK(BM_SequencerPageCompare4);

// The data phase of a processor-driven page program: one gang cycle a byte.
void BM_ProcessorGangWritePage(benchmark::State& state) {
  Rig r;
  // The command and address open a page program once. No confirm command follows, so the loop
  // measures only data cycles and no array programming time.
  r.Cmd(0x80);
  r.Row(12, 0, true);
  const u64 t0 = r.prog->Board().NowNs();
  for (auto _ : state) r.api->DataWriteBuff8(r.page.data(), kPage);
  state.counters["sim_us_per_page"] =
      static_cast<double>(r.prog->Board().NowNs() - t0) / 1000.0 / static_cast<double>(state.iterations());
  // Counts the page once, although the gang write reaches all sockets; the sequencer benchmarks
  // multiply by 4.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPage);
}
BENCHMARK(BM_ProcessorGangWritePage);

}  // namespace

BENCHMARK_MAIN();
