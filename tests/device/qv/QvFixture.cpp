/*
 * Runs the same programming job on the streaming and the sequencer path and captures the devices
 * so that tests can compare them. Tests steer the scheme through the global g_qv, which it
 * consults whenever a page is requested, so the script must be filled in after SetUp and before
 * the first window. PathJob ties the helpers together: it starts the board, programs, verifies,
 * checks the console for the path taken and returns a snapshot. A second job in one test needs
 * Restart first.
 */
#include "QvFixture.h"

#include <algorithm>
#include <cstring>

#include "os/simos.h"

namespace qvtest {

QvScript g_qv;

// Only main bytes change; spare bytes stay the image's. The masks are 0x11, 0x22, 0x33 and 0x44
// for DUTs 0 to 3, so a main byte 0xA5 becomes 0x87 on DUT 1, and no two sockets share a value.
std::vector<u8> PerDutPage(const u8* image_page, int dut) {
  std::vector<u8> p(image_page, image_page + kRaw);
  for (u32 k = 0; k < simhw::kMainBytes; ++k) p[k] = static_cast<u8>(p[k] ^ (0x11 * (dut + 1)));
  return p;
}

// The skip scheme answers first and its result is then replaced where the script says so. A page
// it leaves out (data[0] null) stays left out, and own_blocks wins over per_dut_blocks. Pointers
// into g_qv.bufs hold only until the next served page overwrites them.
int QvScheme::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int r = BBMgr_Skip::PageDataGet(blk, page, mode, data, info);
  const bool pseudo = info.data_source == AlgorithmTypes::DATA_SOURCE_PSEUDO;
  if (!pseudo && g_qv.on_page) g_qv.on_page(blk, page);
  if (g_qv.own_blocks.count(blk) && data[0] && !pseudo) {
    g_qv.bufs[0] = PerDutPage(data[0], 0);
    for (int i = 0; i < 4; ++i) data[i] = g_qv.bufs[0].data();
    return r;
  }
  if (!g_qv.per_dut_blocks.count(blk) || !data[0]) return r;
  mode = DATA_MODE_PER_DUT;
  if (pseudo) {
    // Built into the window, as a scheme that streams its per-socket pages does.
    if (g_qv.fill_pseudo) std::memset(info.beg_data_p, 0x5A, kRaw);
    for (int i = 1; i < 4; ++i) data[i] = data[0];
    return r;
  }
  // Saved before the loop, whose first pass redirects data[0]; otherwise DUT 1 would get the image
  // changed by 0x11 and 0x22 together, which is 0x33.
  const u8* src = data[0];
  for (int i = 0; i < 4; ++i) {
    g_qv.bufs[i] = PerDutPage(src, i);
    data[i] = g_qv.bufs[i].data();
  }
  return r;
}

u32 QvScheme::NumBlocksProgGet() {
  return g_qv.prog_blocks ? g_qv.prog_blocks : BBMgr_Skip::NumBlocksProgGet();
}

BBM_REGISTER_SCHEME("Qv test scheme", kQvSchemeId, "..\\QvTestScheme", &QvScheme::Construct)

void QvTest::SetUp() {
  OpsTest::SetUp();
  // Drops the previous test's script, including an on_page callback that may refer to that test's
  // locals.
  g_qv = QvScript();
  simos::ConsoleClear();
}

simhw::BoardConfig QvTest::StreamBoard() {
  simhw::BoardConfig cfg;
  cfg.fpga_version = 0xF117;  // Quorvane with the bit-error block
  cfg.fpga_revision = 6;
  return cfg;
}

u32 QvTest::StreamWindow(Op op, u32 first, u32 count, bool explicit_pos) {
  window_bytes_.clear();
  for (u32 k = 0; k < count; ++k) {
    const std::vector<u8> blk = ImageBlock(first + k);
    window_bytes_.insert(window_bytes_.end(), blk.begin(), blk.end());
  }
  // Widened before the multiplication so that offsets of high blocks do not wrap at 32 bits.
  const u64 off = static_cast<u64>(first) * kBlockBytes;
  ImagePageInfo w = Window(window_bytes_, first, count, off);
  w.data_source = AlgorithmTypes::DATA_SOURCE_MASS_STORAGE;
  if (explicit_pos) w.stream_pos = off;
  return op == kProgram ? eng->Program(w) : eng->Verify(w);
}

u32 QvTest::StreamRun(Op op, u32 first, u32 count, u32 per) {
  Host().SetCurrentOp(op == kProgram ? AlgorithmTypes::DEV_OP_PROGRAM : AlgorithmTypes::DEV_OP_VERIFY);
  for (u32 b = first; b < first + count; b += per) {
    // The last window shrinks to what is left: 6 blocks with per 4 give windows of 4 and 2. The
    // first failing window ends the run.
    const u32 r = StreamWindow(op, b, std::min(per, first + count - b));
    if (r) return r;
  }
  return 0;
}

Snapshot QvTest::Take(u32 blocks) {
  Snapshot s;
  for (int d = 0; d < 4; ++d) {
    s.bytes[d].resize(static_cast<size_t>(blocks) * kBlockBytes);
    for (u32 b = 0; b < blocks; ++b) {
      for (u32 p = 0; p < kPages; ++p) {
        // Pages lie in block order, so with 64 pages per block, block 1 page 5 is raw page 69, the
        // same index as in counts.
        Dut(d).ReadRaw(b, p, s.bytes[d].data() + (static_cast<size_t>(b) * kPages + p) * kRaw);
        s.counts[d].push_back(Dut(d).ProgramCount(b, p));
      }
    }
  }
  return s;
}

ProgrammedPages QvTest::TakeProgrammed() {
  ProgrammedPages s;
  for (int d = 0; d < 4; ++d)
    for (u32 b = 0; b < simhw::kBlocks; ++b)
      for (u32 p = 0; p < kPages; ++p)
        if (Dut(d).ProgramCount(b, p)) s[d][{b, p}] = DevPage(d, b, p);
  return s;
}

Snapshot QvTest::PathJob(bool stream, u32 scheme, const std::vector<u8>& image, const std::vector<u32>* bad, u32 per,
                         u32 blocks) {
  simhw::BoardConfig cfg = stream ? StreamBoard() : BoardFor(opstest::Path::Seq);
  for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
  Start(opstest::Path::Seq, scheme, image, cfg);
  const u32 n = static_cast<u32>(image.size() / kBlockBytes);
  EXPECT_EQ(stream ? StreamRun(kProgram, 0, n, per) : ProgramAll(0, n, per), AlgorithmTypes::ALG_OK);
  EXPECT_EQ(stream ? StreamRun(kVerify, 0, n, per) : VerifyAll(0, n, per), AlgorithmTypes::ALG_OK);
  EXPECT_TRUE(Host().SocketFails().empty());
  const std::string console = simos::ConsoleText();
  // Equal devices would prove little if both jobs had taken the same path, so the console must
  // name the expected one and not the other.
  EXPECT_EQ(console.find("StdNand::PV_QV runs blk") != std::string::npos, stream);
  EXPECT_EQ(console.find("StdNand::Program_SM()") != std::string::npos, !stream);
  return Take(blocks);
}

// Calls the base SetUp, not this class's, so g_qv keeps its script for the second job; the console
// is cleared because PathJob searches all of its text.
void QvTest::Restart() {
  TearDown();
  OpsTest::SetUp();
  simos::ConsoleClear();
}

size_t QvTest::ConsoleCount(const std::string& text) {
  const std::string c = simos::ConsoleText();
  size_t n = 0;
  for (size_t at = c.find(text); at != std::string::npos; at = c.find(text, at + 1)) ++n;
  return n;
}

}  // namespace qvtest
