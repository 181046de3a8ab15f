// Slot order of the interfaces a host built apart from the module calls by
// slot: the host interface the module calls, and the algorithm interfaces the
// host calls. Also how AlgorithmDestruct treats each type word.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "FlashAlg64.h"
#include "ModHeap.h"
#include "host/SimHost.h"

using namespace AlgorithmTypes;

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kKnownMemberPointers = true;
#else
constexpr bool kKnownMemberPointers = false;
#endif

// Slot index of a virtual operation in the vtable of the class that names it.
// Generic C++ ABI: a pointer to a virtual member holds 1 + the slot's byte offset.
template <class M>
long SlotOf(M member) {
  static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t), "two-word member pointer");
  std::ptrdiff_t rep[2];
  std::memcpy(rep, &member, sizeof rep);
  if ((rep[0] & 1) == 0) return -1;  // not virtual
  return static_cast<long>((rep[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// Slot n of the vtable of the (sub)object at p.
void* SlotEntry(const void* p, long n) { return (*static_cast<void* const* const*>(p))[n]; }

#define EXPECT_SLOTS(...)                                         \
  do {                                                           \
    const std::vector<long> got = {__VA_ARGS__};                 \
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], static_cast<long>(i)) << "operation " << i; \
  } while (0)

TEST(SlotOrder, HostInterfaceStartsAtTheFirstSlot) {
  if (!kKnownMemberPointers) GTEST_SKIP() << "member pointer layout of this ABI not known";
  EXPECT_SLOTS(SlotOf(&ProgAPI::VccSet), SlotOf(&ProgAPI::VppSet), SlotOf(&ProgAPI::VihSet),
               SlotOf(&ProgAPI::PinLevelSet), SlotOf(&ProgAPI::SysEvtPoll), SlotOf(&ProgAPI::PinModeSet),
               SlotOf(&ProgAPI::DelayLong), SlotOf(&ProgAPI::DelayShort), SlotOf(&ProgAPI::SktAddrGet),
               SlotOf(&ProgAPI::GangSktAddrGet), SlotOf(&ProgAPI::CompareDataAddrGet),
               SlotOf(&ProgAPI::CompareMaskAddrGet), SlotOf(&FlashProgAPI::InfoStrGet),
               SlotOf(&FlashProgAPI::OptionFlagGet), SlotOf(&FlashProgAPI::SingleSktAddrGet),
               SlotOf(&FlashProgAPI::PinInitStart), SlotOf(&FlashProgAPI::SocketFailReport),
               SlotOf(&FlashProgAPI::SectorSelectGet), SlotOf(&FlashProgAPI::SectorSelectSet),
               SlotOf(&FlashProgAPI::SectorSelectUpdate), SlotOf(&FlashProgAPI::AccessTimingSet),
               SlotOf(&FlashProgAPI::MemAlloc), SlotOf(&FlashProgAPI::MemFree), SlotOf(&FlashProgAPI::SFValueGet),
               SlotOf(&FlashProgAPI::SFStringGet), SlotOf(&FlashProgAPI::EvtLogWrite),
               SlotOf(&FlashProgAPI::PinValidCheck), SlotOf(&FlashProgAPI::ErrorRaise),
               SlotOf(&FlashProgAPI::SocketStateSet), SlotOf(&FlashProgAPI::CurrentOpGet),
               SlotOf(&FlashProgAPI::SocketStateGet), SlotOf(&FlashProgAPI::WorkSpaceGet),
               SlotOf(&FlashProgAPI::ImageBufGet), SlotOf(&FlashProgAPI::ReadPhaseSet),
               SlotOf(&FlashProgAPI::HWRegAddrGet), SlotOf(&FlashProgAPI::BBScanDoneSet),
               SlotOf(&FlashProgAPI::PowerStateSet), SlotOf(&FlashProgAPI::JobTypeGet),
               SlotOf(&FlashProgAPI::MassStorageSeek));
}

TEST(SlotOrder, AlgorithmInterfaceHasNoDestructorSlot) {
  if (!kKnownMemberPointers) GTEST_SKIP() << "member pointer layout of this ABI not known";
  EXPECT_SLOTS(SlotOf(&TWAlgorithm::ProgApiPtrSet), SlotOf(&TWAlgorithm::Initialize),
               SlotOf(&TWAlgorithm::GetDevParms), SlotOf(&TWAlgorithm::GetDevPins), SlotOf(&TWAlgorithm::AlgoTypeGet),
               SlotOf(&TWAlgorithm::APITypeGet), SlotOf(&TWAlgorithm::PowerUp), SlotOf(&TWAlgorithm::PowerDown),
               SlotOf(&FlashAlg::IDCheck), SlotOf(&FlashAlg::BlankCheck), SlotOf(&FlashAlg::Erase),
               SlotOf(static_cast<u32 (FlashAlg::*)()>(&FlashAlg::Program)), SlotOf(&FlashAlg::Protect),
               SlotOf(static_cast<u32 (FlashAlg::*)()>(&FlashAlg::Verify)), SlotOf(&FlashAlg::GetDevSectors),
               SlotOf(&FlashAlg::GetNumSectors), SlotOf(static_cast<u32 (FlashAlg::*)()>(&FlashAlg::Read)),
               SlotOf(&FlashAlg::Function1), SlotOf(&FlashAlg::Function2), SlotOf(&FlashAlg::Function3),
               SlotOf(&FlashAlg::Op1), SlotOf(&FlashAlg::Op2), SlotOf(&FlashAlg::Op3),
               SlotOf(static_cast<u32 (FlashAlg::*)(int)>(&FlashAlg::EraseBlock)),
               SlotOf(static_cast<u32 (FlashAlg::*)(int)>(&FlashAlg::ProgramBlock)),
               SlotOf(&FlashAlg::ProtectBlock));
}

TEST(SlotOrder, ImageAndTableInterfacesKeepTheirDestructors) {
  if (!kKnownMemberPointers) GTEST_SKIP() << "member pointer layout of this ABI not known";
  // The destructor comes first in the image interface and last in the table
  // interface; this ABI gives a destructor two entries.
  EXPECT_EQ(SlotOf(&AlgImagePaging::Program), 2);
  EXPECT_EQ(SlotOf(&AlgImagePaging::Verify), 3);
  EXPECT_EQ(SlotOf(&AlgImagePaging::VerifySecProt), 4);
  EXPECT_EQ(SlotOf(&AlgImagePaging::Read), 5);
  EXPECT_EQ(SlotOf(&AlgImagePaging::IsSupported), 6);
  EXPECT_EQ(SlotOf(&FlashAlg64::ReadSecProt), 7);
  EXPECT_EQ(SlotOf(&Alg64::GetDevSectorGroups), 0);
  EXPECT_EQ(SlotOf(&Alg64::GetDevParms64), 1);
}

TEST(SlotOrder, CallsByHandBuiltSlotIndexReachTheNamedOperation) {
  if (!kKnownMemberPointers) GTEST_SKIP() << "member pointer layout of this ABI not known";
  simhost::SimHost host;
  FlashProgAPI* api = &host;
  host.SetCurrentOp(DEV_OP_VERIFY);
  // Slot 29 of the host interface: CurrentOpGet; slot 4: SysEvtPoll.
  auto current_op = reinterpret_cast<u32* (*)(FlashProgAPI*)>(SlotEntry(api, 29));
  EXPECT_EQ(current_op(api), host.CurrentOpGet());
  auto poll = reinterpret_cast<u32 (*)(FlashProgAPI*)>(SlotEntry(api, 4));
  const u32 polls = host.PollCount();
  EXPECT_EQ(poll(api), 0u);
  EXPECT_EQ(host.PollCount(), polls + 1);
}

// Plain algorithm objects of the types that name the plain classes.
class PlainAlg final : public TWAlgorithm {
 public:
  explicit PlainAlg(u32 type) : TWAlgorithm(nullptr, nullptr, type, PROG_API_FLASH) {}
};
class PlainFlashAlg final : public FlashAlg {
 public:
  explicit PlainFlashAlg(u32 type) : FlashAlg(nullptr, nullptr, nullptr, type, PROG_API_FLASH) {}
};

TEST(SlotOrder, AlgorithmSlotsOfALiveObject) {
  if (!kKnownMemberPointers) GTEST_SKIP() << "member pointer layout of this ABI not known";
  PlainFlashAlg* alg = new PlainFlashAlg(ALGO_TYPE_FLASH);
  TWAlgorithm* tw = alg;
  // Slot 4: AlgoTypeGet; slot 5: APITypeGet; slot 14: GetDevSectors, the
  // seventh operation of the flash interface, which follows the general eight.
  auto type = reinterpret_cast<u32 (*)(TWAlgorithm*)>(SlotEntry(tw, 4));
  auto api_type = reinterpret_cast<u32 (*)(TWAlgorithm*)>(SlotEntry(tw, 5));
  auto sectors = reinterpret_cast<DEVSECTORS* (*)(TWAlgorithm*)>(SlotEntry(tw, 14));
  EXPECT_EQ(type(tw), static_cast<u32>(ALGO_TYPE_FLASH));
  EXPECT_EQ(api_type(tw), static_cast<u32>(PROG_API_FLASH));
  EXPECT_EQ(sectors(tw), nullptr);
  TWAlgorithm::AlgorithmDestruct(tw);
}

struct DestructCase {
  const char* label;
  bool flash;       // a FlashAlg (else a plain TWAlgorithm)
  u32 type;         // its type word
  bool destroyed;   // AlgorithmDestruct gives its memory back
};

class DestructTest : public ::testing::TestWithParam<DestructCase> {};

TEST_P(DestructTest, OnlyTheNamedTypesAreDestroyed) {
  const DestructCase& c = GetParam();
  const u32 live = modheap::GetStats().live_blocks;
  TWAlgorithm* alg = c.flash ? static_cast<TWAlgorithm*>(new PlainFlashAlg(c.type)) : new PlainAlg(c.type);
  ASSERT_NE(alg, nullptr);
  EXPECT_EQ(modheap::GetStats().live_blocks, live + 1);
  TWAlgorithm::AlgorithmDestruct(alg);
  EXPECT_EQ(modheap::GetStats().live_blocks, c.destroyed ? live : live + 1);
  if (!c.destroyed) {
    if (c.flash) delete static_cast<PlainFlashAlg*>(alg);
    else delete static_cast<PlainAlg*>(alg);
  }
  EXPECT_EQ(modheap::GetStats().live_blocks, live);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DestructTest,
    ::testing::Values(DestructCase{"Generic", false, ALGO_TYPE_GENERIC, true},
                      DestructCase{"Flash", true, ALGO_TYPE_FLASH, true},
                      // Bit 31 set: the object answers its whole type word, which names no type.
                      DestructCase{"GenericWithBit31", false, ALGO_TYPE_GENERIC | ALGO_TYPE_IN_ALIGNED_AREA, false},
                      DestructCase{"FlashWithBit31", true, ALGO_TYPE_FLASH | ALGO_TYPE_IN_ALIGNED_AREA, false},
                      DestructCase{"HighHalfSet", false, 0x10003u, false},
                      DestructCase{"Unknown", true, 7, false}),
    [](const ::testing::TestParamInfo<DestructCase>& i) { return std::string(i.param.label); });

}  // namespace
