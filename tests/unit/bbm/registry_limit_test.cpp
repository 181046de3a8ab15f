// The registry holds 256 schemes; a further registration is refused.
#include <gtest/gtest.h>

#include "SchemeKit.h"

using namespace schemekit;

namespace {

bool FillerQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  if (q != BadBlockMgr::BB_QUERY_UNIQUE_ID) return false;
  *out = reinterpret_cast<void*>(uintptr_t{0x7000});
  return true;
}
bool LateQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** out) {
  if (q != BadBlockMgr::BB_QUERY_UNIQUE_ID) return false;
  *out = reinterpret_cast<void*>(uintptr_t{0x7001});
  return true;
}

TEST(RegistryLimit, The257thRegistrationIsRefused) {
  const int start = BadBlockMgr::iNumBBQEntries;
  for (int n = start; n < 256; ++n) EXPECT_EQ(BadBlockMgr::AddBBScheme(&FillerQuery), n + 1);
  ConsoleClear();
  EXPECT_EQ(BadBlockMgr::AddBBScheme(&LateQuery), -1);
  EXPECT_EQ(BadBlockMgr::iNumBBQEntries, 256);
  EXPECT_EQ(ConsoleText(), "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");
  BadBlockMgr::BBQueryFunc fn = nullptr;
  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(0x7001, &fn));
  EXPECT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x1, &fn));
  EXPECT_EQ(BadBlockMgr::BBQ_Ptrs[255], &FillerQuery);
}

}  // namespace
