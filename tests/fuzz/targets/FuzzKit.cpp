/*
 * Runs whole programming jobs on a simulated device from fuzzer input and reports broken rules as
 * findings. A target starts from a fixture row's job, lays input bytes over its image or device
 * pages, and hands it to RunJob, which builds a host and driver, programs, verifies and then
 * checks the outcome. Host calls are counted on the way and held against a budget. Mutate works
 * apart from that, turning seed inputs into new ones with the help of the targets' field lists.
 * The finding handler and the cache of row jobs are shared by all jobs of the process.
 */
#include "FuzzKit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "Fixtures.h"
#include "JobInputs.h"
#include "LM_Phapi.h"
#include "ModHeap.h"

namespace fuzzkit {

// ---- findings -------------------------------------------------------------------

namespace {
// Aborting makes the fuzzer see a finding as a crash and keep the input that led to it.
void AbortOnFinding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}
FindingHandler g_handler = AbortOnFinding;
}  // namespace

void Finding(const std::string& what) { g_handler(what); }
// A null handler puts the aborting one back. With a handler that returns, the code after a Finding
// call goes on running, which is why callers still return a result.
void SetFindingHandler(FindingHandler h) { g_handler = h ? h : AbortOnFinding; }

// ---- mutations --------------------------------------------------------------------

namespace {

// Writes the low f.width bytes of x in the field's byte order and drops those past the end of v,
// since an earlier step may have cut the input short. Big-endian with width 4 starts at shift 24,
// little-endian at 0.
void PutField(std::vector<u8>& v, const Field& f, u32 x) {
  for (u32 k = 0; k < f.width && f.offset + k < v.size(); ++k) {
    const u32 shift = 8 * (f.big_endian ? f.width - 1 - k : k);
    v[f.offset + k] = static_cast<u8>(x >> shift);
  }
}

// Picks a value at an edge: of the field's own width, or one around the device's block and page
// counts, or a random one. For width 2, max is 0xFFFF and the middle pair is 0x7FFF and 0x8000.
// The final mask cuts values too wide for the field.
u32 Boundary(const Field& f, const Bounds& b, std::mt19937& rng) {
  // Width 4 is handled apart because shifting a 32-bit 1 by 32 is undefined.
  const u32 max = f.width >= 4 ? 0xFFFFFFFFu : (1u << (8 * f.width)) - 1;
  const u32 vals[] = {0,          1,          max,       max - 1,         max >> 1,   (max >> 1) + 1,
                      b.blocks,   b.blocks - 1, b.blocks + 1, b.pages, b.pages - 1, b.pages + 1,
                      static_cast<u32>(rng())};
  return vals[rng() % (sizeof vals / sizeof vals[0])] & max;
}

}  // namespace

// Applies one to three random steps to a copy of the seed. Of eight kinds, two flip a bit, one
// sets an extreme byte, three write a field, one truncates and one overwrites a short run. The
// same rng state gives the same result.
std::vector<u8> Mutate(const std::vector<u8>& seed, const std::vector<Field>& fields, const Bounds& b,
                       std::mt19937& rng) {
  std::vector<u8> v = seed;
  const u32 steps = 1 + rng() % 3;
  for (u32 s = 0; s < steps && !v.empty(); ++s) {
    const u32 kind = rng() % 8;
    const size_t at = rng() % v.size();
    switch (kind) {
      case 0:
      case 1:
        v[at] ^= static_cast<u8>(1u << (rng() % 8));
        break;
      case 2: {
        static const u8 kBytes[] = {0x00, 0xFF, 0x7F, 0x80};
        v[at] = kBytes[rng() % 4];
        break;
      }
      case 3:
      case 4:
      case 5:
        if (!fields.empty()) {
          const Field& f = fields[rng() % fields.size()];
          PutField(v, f, Boundary(f, b, rng));
        } else {
          v[at] = static_cast<u8>(rng());
        }
        break;
      case 6:
        // As at is below the size, this removes at least one byte and may leave nothing. The loop
        // condition then stops, before the next step would take a remainder by zero.
        v.resize(at);
        break;
      default:
        // A short run of one byte value.
        for (size_t k = at; k < v.size() && k < at + 1 + rng() % 8; ++k) v[k] = (rng() & 1) ? 0xFF : 0x00;
        break;
    }
  }
  return v;
}

// ---- the counting host ------------------------------------------------------------

u32 BoundedHost::ImageBufGet(u32 offset, void** dest, u32 length) {
  // Counts before forwarding, as the overrides below do, so the call is in the total whatever the
  // base returns.
  ++calls;
  return KitHost::ImageBufGet(offset, dest, length);
}
void BoundedHost::SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) {
  ++calls;
  KitHost::SectorSelectSet(kind, sector, on);
}
void BoundedHost::EvtLogWrite(const char* text) {
  ++calls;
  KitHost::EvtLogWrite(text);
}
void BoundedHost::ErrorRaise(u32 code, u16 line, const char* file, const char* text) {
  ++calls;
  KitHost::ErrorRaise(code, line, file, text);
}
void* BoundedHost::MemAlloc(u32 bytes) {
  ++calls;
  return KitHost::MemAlloc(bytes);
}
bool BoundedHost::SFValueGet(const char* name, u32* out) {
  ++calls;
  return KitHost::SFValueGet(name, out);
}

// ---- images -----------------------------------------------------------------------

std::shared_ptr<simhost::SparseImage> MakeImage(const schemekit::Geometry& g, u32 blocks, u32 seed,
                                                 const std::vector<Lay>& lays) {
  // The same seed and geometry give the same image. Each draw fills four bytes, lowest first, and
  // the lays go on last so that they win over the pattern.
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{blocks} * g.BlockBytes();
  std::vector<u8> bytes(static_cast<size_t>(img->size));
  std::mt19937 rng(seed);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const u32 v = rng();
    for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) bytes[i + k] = static_cast<u8>(v >> (8 * k));
  }
  // The first spare byte of each page stays erased, so random data does not look like a bad-block
  // mark. With 4096 main and 4320 raw bytes, these are offsets 4096, 8416 and so on.
  for (size_t p = 0; p + g.main_bytes < bytes.size(); p += g.RawPageBytes()) bytes[p + g.main_bytes] = 0xFF;
  img->extents[0] = std::move(bytes);
  return Overlay(*img, lays);
}

// Works on a copy, so the base can be shared between jobs. A lay that starts outside every extent
// is dropped, and one that runs over an extent's end is clipped: 20 bytes at 90 in a 100-byte
// extent write 10. Where lays overlap, the later one wins.
std::shared_ptr<simhost::SparseImage> Overlay(const simhost::SparseImage& base, const std::vector<Lay>& lays) {
  auto img = std::make_shared<simhost::SparseImage>(base);
  for (const Lay& l : lays) {
    for (auto& e : img->extents) {
      std::vector<u8>& b = e.second;
      if (l.at < e.first || l.at >= e.first + b.size()) continue;
      const size_t off = static_cast<size_t>(l.at - e.first);
      std::copy(l.bytes.begin(), l.bytes.begin() + static_cast<long>(std::min(l.bytes.size(), b.size() - off)),
                b.begin() + static_cast<long>(off));
    }
  }
  return img;
}

// Returns one slice per length, even when the input runs out: 10 bytes cut by {3, 4, 8} give
// slices of 3, 4 and 3 bytes, and further ones would be empty.
std::vector<std::vector<u8>> Slices(const uint8_t* data, size_t size, const std::vector<u32>& lengths) {
  std::vector<std::vector<u8>> out;
  size_t at = 0;
  for (u32 n : lengths) {
    const size_t take = at < size ? std::min<size_t>(n, size - at) : 0;
    out.emplace_back(data + at, data + at + take);
    at += take;
  }
  return out;
}

// Bytes 0 to 2 each choose at most one bad block for the DUT of that number, and DUT 3 gets none.
// Zero means no bad block. With from 1 and span 6, byte 8 gives block 1 + 8 % 6 = 3.
void BadFromBytes(const uint8_t* data, size_t n, u32 from, u32 span, std::vector<u32> (&bad)[4]) {
  for (size_t k = 0; k < 3 && k < n; ++k)
    if (data[k] && span) bad[k].push_back(from + data[k] % span);
}

// ---- the job ----------------------------------------------------------------------

namespace {

std::string Dut(int d) { return "DUT" + std::to_string(d) + " "; }

// Host calls one job may make: a few per page of its window, the scan's per
// block, and room for the settings.
u64 CallBudget(const Job& job) {
  // Starts at 1, so a job without ranges still has a page allowance. Two data blocks of 64 pages
  // on a 4096-block device give 64 * 3 * 64 + 16 * 4096 + 100000 = 177824 calls.
  u64 blocks = 1;
  for (const auto& r : job.ranges) blocks += r.second;
  return 64ull * blocks * job.geo.pages + 16ull * job.geo.blocks + 100000;
}

}  // namespace

// Runs one job from power-up to power-down, gathers every broken rule in what, and reports them as
// a single finding at the end. The nested scopes matter: the driver must be gone before the host's
// allocations are counted, and the host before the heap is compared.
JobResult RunJob(const Job& job, bool keep_pages) {
  // Each input's debug lines only: a long run would otherwise carry them all.
  schemekit::ConsoleClear();
  JobResult res;
  const auto t0 = std::chrono::steady_clock::now();
  // Taken before the host and driver exist, as the baseline for the leak checks after both are
  // destroyed.
  const modheap::Stats heap_before = modheap::GetStats();
  const u32 aligned_before = LM_Phapi::AlignedLiveBlocks();
  std::ostringstream what;
  {
    BoundedHost host;
    for (const std::string& s : job.settings) host.SetSetting(s);
    if (job.detection) host.SetValue("bad block detection", job.detection);
    if (job.work_space) host.SetWorkSpaceSize(job.work_space);
    host.SetSparseImage(job.image);
    {
      schemekit::SchemeDriver drv(host, job.geo);
      drv.ReserveArea(job.engine_area);
      for (int d = 0; d < 4; ++d)
        for (u32 b : job.bad[d]) drv.Device().SetBad(d, b);
      // Laid down before the scheme is constructed, so that its power-up scan finds these pages.
      for (const Preload& p : job.preload) drv.Device().Program(p.dut, p.blk, p.page, p.bytes.data(),
                                                                static_cast<u32>(p.bytes.size()));
      if (!drv.Construct(job.id)) {
        Finding("scheme 0x" + std::to_string(job.id) + " not constructed");
        return res;
      }
      res.ran = true;
      drv.Initialize();
      drv.PowerUp();
      // The inverse of the active mask in its low four bits: 0xE still active gives 0x1, DUT 0
      // failed.
      res.failed_at_powerup = static_cast<u8>(~host.ActiveDutMask() & 0xF);
      // The job's erase: what the scan read is gone before programming.
      if (!job.preload.empty()) {
        for (int d = 0; d < 4; ++d)
          for (u32 b : drv.Device().ProgrammedBlocks(d)) drv.Device().Erase(d, b);
      }
      for (const auto& r : job.ranges) drv.Program(r.first, r.second);
      for (const auto& r : job.ranges) drv.Verify(r.first, r.second);
      res.active_at_end = host.ActiveDutMask();

      for (const std::string& v : drv.Device().Violations()) what << "device breach: " << v << "\n";
      for (const auto& w : drv.Writes()) {
        // Writes without a logical block are not data and are skipped, as are blocks below
        // keeps_off_from, where the scheme may use a bad block.
        if (w.logical_blk == schemekit::kNoLogical || !job.keeps_off_bad_blocks || w.phys_blk < job.keeps_off_from)
          continue;
        if (drv.Device().IsBad(w.dut, w.phys_blk))
          what << Dut(w.dut) << "logical block " << w.logical_blk << " page " << w.page << " on bad block "
               << w.phys_blk << "\n";
      }
      // A mismatch counts only on a socket still active at the end: a failed one has already been
      // reported to the user, a passing one must hold the right data.
      for (const auto& m : drv.Mismatches())
        if (res.active_at_end & (1u << m.dut))
          what << Dut(m.dut) << "passed but logical block " << m.logical_blk << " page " << m.page
               << " does not verify\n";
      // No socket left: only a refusal that names itself, at power-up.
      if (res.active_at_end == 0) {
        // One text, from an error or from a socket failure, is enough for the whole job.
        bool named = false;
        for (const auto& e : host.Errors()) named |= e.has_text && !e.text.empty();
        for (const auto& f : host.SocketFails()) named |= !f.text.empty();
        if (!named) what << "every socket failed without an error text\n";
        if (res.failed_at_powerup != 0xF && !named) what << "sockets failed only while programming\n";
      }
      if (keep_pages) {
        res.pages.resize(4);
        for (int d = 0; d < 4; ++d)
          for (u32 b : drv.Device().ProgrammedBlocks(d))
            for (u32 p = 0; p < job.geo.pages; ++p)
              if (drv.Device().IsProgrammed(d, b, p))
                res.pages[d].push_back({(u64{b} << 32) | p, drv.Device().Page(d, b, p)});
      }
      drv.PowerDown();
      drv.Destroy();
    }
    // Checked after Destroy but while the host still lives, since the host keeps the count.
    if (host.LiveAllocations() != 0) what << "host memory not given back: " << host.LiveAllocations() << " blocks\n";
    if (host.calls > CallBudget(job)) what << "host calls " << host.calls << " over the bound\n";
  }
  if (modheap::GetStats().used != heap_before.used) what << "module heap not given back\n";
  if (LM_Phapi::AlignedLiveBlocks() != aligned_before) what << "aligned area not given back\n";
  const auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (secs > 60) what << "job took " << secs << " s\n";
  if (!what.str().empty()) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", job.id);
    Finding(std::string("scheme ") + id + ": " + what.str());
  }
  return res;
}

// ---- image targets built on a fixture row ----------------------------------------

Job RowJob(u32 id) {
  static std::map<u32, Job> cache;
  const auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  Job job;
  const conformance::SchemeFixture* row = nullptr;
  for (const conformance::SchemeFixture& f : conformance::Fixtures())
    if (f.id == id && !row) row = &f;
  if (!row) {
    Finding("no fixture row for the target's scheme");
    return job;
  }
  job.id = id;
  job.settings = row->settings;
  job.detection = row->bad_block_detection;
  const conformance::PageLayout l{job.geo.main_bytes, job.geo.spare_bytes, job.geo.pages};
  job.image = conformance::RowImage(*row, l, id, false);
  for (const conformance::BlockRange& r : conformance::DataRanges(*row)) job.ranges.push_back({r.first, r.count});
  job.work_space = row->work_space_bytes;
  job.keeps_off_bad_blocks = row->keeps_off_bad_blocks;
  job.keeps_off_from = row->keeps_off_from;
  job.bad_from = row->protected_blocks;
  cache[id] = job;
  return job;
}

// Reads length bytes of the row's image from offset at. Bytes that no extent covers stay 0xFF,
// like erased flash.
std::vector<u8> RowBytes(u32 id, u64 at, u32 length) {
  std::vector<u8> out(length, 0xFF);
  const Job job = RowJob(id);
  if (!job.image) return out;
  for (const auto& e : job.image->extents)
    for (u32 k = 0; k < length; ++k)
      if (at + k >= e.first && at + k < e.first + e.second.size())
        out[k] = e.second[static_cast<size_t>(at + k - e.first)];
  return out;
}

// Three zero bytes, meaning no bad blocks, followed by each slot's own bytes: the layout RunLaid
// cuts apart again.
std::vector<u8> LaidSeed(const LaidTarget& t) {
  std::vector<u8> in(3, 0);
  for (const Lay& s : t.slots) in.insert(in.end(), s.bytes.begin(), s.bytes.end());
  return in;
}

// Offset of a slot in the input, past the three bad-block bytes. Slots of 16 and 32 bytes start at
// 3 and 19. It must change together with LaidSeed and RunLaid.
u32 SlotStart(const LaidTarget& t, size_t slot) {
  u32 at = 3;
  for (size_t k = 0; k < slot && k < t.slots.size(); ++k) at += static_cast<u32>(t.slots[k].bytes.size());
  return at;
}

void RunLaid(const LaidTarget& t, const uint8_t* data, size_t size) {
  Job job = RowJob(t.id);
  if (!job.image) return;
  job.settings.insert(job.settings.end(), t.settings.begin(), t.settings.end());
  std::vector<u32> lengths = {3};
  for (const Lay& s : t.slots) lengths.push_back(static_cast<u32>(s.bytes.size()));
  std::vector<std::vector<u8>> cut = Slices(data, size, lengths);
  std::vector<Lay> lays;
  for (size_t k = 0; k < t.slots.size(); ++k) {
    // Index k + 1 because slice 0 holds the bad-block bytes. A slot the input does not fill is
    // padded with 0xFF to full length, so a short input still overwrites the whole slot.
    cut[k + 1].resize(lengths[k + 1], 0xFF);
    lays.push_back({t.slots[k].at, cut[k + 1]});
  }
  job.image = Overlay(*job.image, lays);
  // The span is three times the last range's block count, which keeps the picks near the start of
  // the usable blocks: with bad_from 1 and a last range of 2, they fall in blocks 1 to 6.
  BadFromBytes(data, size, job.bad_from, 3 * job.ranges.back().second, job.bad);
  RunJob(job);
}

}  // namespace fuzzkit
