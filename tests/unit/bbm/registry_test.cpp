// The registry: order against the registry table, identifiers and names, the
// composite-scheme services and the registry listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "RegistryTable.h"
#include "SchemeKit.h"

using namespace schemekit;

namespace {

TEST(Registry, OrderFollowsTheRegistryTable) {
  const std::vector<u32> ids = RegisteredIds();
  ASSERT_EQ(ids.size(), static_cast<size_t>(BadBlockMgr::iNumBBQEntries));
  const std::vector<u32>& table = RegistryOrder();
  size_t pos = 0;
  for (u32 id : ids) {
    const auto it = std::find(table.begin() + static_cast<long>(pos), table.end(), id);
    ASSERT_NE(it, table.end()) << "0x" << std::hex << id << " is out of registry order or not in the table";
    pos = static_cast<size_t>(it - table.begin()) + 1;
  }
}

TEST(Registry, FrameworkSchemesAreRegistered) {
  for (u32 id : {0x0u, 0x1u, 0x6u, 0x111u, 0xB5u, 0x116u, 0x12Bu, 0x13Bu, 0x142u, 0x149u})
    EXPECT_FALSE(RegisteredName(id).empty()) << std::hex << id;
}

TEST(Registry, IdentifiersUniqueAndNamesSharedOnlyWithinTheirGroups) {
  const std::vector<u32> ids = RegisteredIds();
  std::map<std::string, std::vector<u32>> by_name;
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[i]), 1) << std::hex << ids[i];
    by_name[RegisteredName(ids[i])].push_back(ids[i]);
  }
  for (const auto& kv : by_name) {
    if (kv.second.size() < 2) continue;
    const auto& groups = SharedNameGroups();
    const bool one_group = std::any_of(groups.begin(), groups.end(), [&](const std::vector<u32>& g) {
      return std::all_of(kv.second.begin(), kv.second.end(),
                         [&](u32 id) { return std::find(g.begin(), g.end(), id) != g.end(); });
    });
    EXPECT_TRUE(one_group) << "name shared outside a group: " << kv.first;
  }
}

TEST(Registry, QueryAnswersItsFourQuestionsOnly) {
  BadBlockMgr::BBQueryFunc fn = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0xB5, &fn));
  void* out = nullptr;
  ASSERT_TRUE(fn(BadBlockMgr::BB_QUERY_FILE_NAME, &out));
  EXPECT_STREQ(static_cast<const char*>(out), "..\\BBMgr_Skip_Atmel_Largepage");
  ASSERT_TRUE(fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &out));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(out), 0xB5u);
  void* untouched = &out;
  EXPECT_FALSE(fn(static_cast<BadBlockMgr::BB_SUPPORT_QUERY_E>(4), &untouched));
  EXPECT_EQ(untouched, &out);
}

TEST(Registry, CallBackForUnknownIdentifierIsNull) {
  BadBlockMgr::BBQueryFunc fn = reinterpret_cast<BadBlockMgr::BBQueryFunc>(1);
  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(0x200, &fn));
  EXPECT_EQ(fn, nullptr);
}

bool NamelessQuery(BadBlockMgr::BB_SUPPORT_QUERY_E, void**) { return false; }

TEST(Registry, NameOfAQueryThatAnswersFalseIsNull) {
  const char* name = "x";
  EXPECT_FALSE(BadBlockMgr::BBSchemeGetName(&NamelessQuery, &name));
  EXPECT_EQ(name, nullptr);
  BadBlockMgr* out = reinterpret_cast<BadBlockMgr*>(&name);
  BadBlockMgr::BB_SCHEME_PARAMS p{};
  EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(&NamelessQuery, &p, &out));
  EXPECT_EQ(out, reinterpret_cast<BadBlockMgr*>(&name));
}

TEST(Registry, CompositeServicesBuildASubScheme) {
  KitHost host;
  BadBlockMgr::BBQueryFunc fn = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x6, &fn));
  const char* name = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(fn, &name));
  EXPECT_STREQ(name, "Qualcomm MSM6100 style");
  BadBlockMgr::BB_SCHEME_PARAMS p = Geometry::MT29C4G48().Params(&host);
  BadBlockMgr* sub = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(fn, &p, &sub));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->NumBlocksProgGet(), 2008u);
  sub->DeleteObj();
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

TEST(Registry, ListingNamesEveryScheme) {
  ConsoleClear();
  EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), BadBlockMgr::iNumBBQEntries);
  const std::string text = ConsoleText();
  EXPECT_EQ(text.rfind("Registered Bad Blocking schemes are:\n", 0), 0u);
  EXPECT_NE(text.find("    Skip Bad Blocks" + std::string(15, ' ') + "\tID=0x 1  FileName=..\\BBMgr_Skip" +
                      std::string(7, ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("    None_IgnoreBB" + std::string(17, ' ') + "\tID=0x111  FileName=..\\BBMgr_None_IgnoreBB\n"),
            std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), BadBlockMgr::iNumBBQEntries + 1);
}

}  // namespace
