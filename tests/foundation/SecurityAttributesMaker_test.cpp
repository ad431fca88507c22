/*
 * Checks the access list and security attributes that the maker builds from two flags, one for the
 * current user and one for Everyone. The flags are set first and Build then makes the list, so a
 * changed flag needs another Build to take effect. The tests read the result back through the
 * Windows security API, and the last one creates named events with it to see the list applied by
 * the system.
 */
#include "foundation/SecurityAttributesMaker.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

using foundation::TSecurityAttributesMaker;

std::wstring SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring result(text);
  // The API allocates the text, which the caller must release with LocalFree once it is copied.
  LocalFree(text);
  return result;
}

// The SIDs and masks of the access-allowed entries of a list, in order.
struct Entry {
  std::wstring Sid;
  ACCESS_MASK Mask;
};
std::vector<Entry> Entries(PACL acl) {
  std::vector<Entry> entries;
  ACL_SIZE_INFORMATION info{};
  if (!GetAclInformation(acl, &info, sizeof(info), AclSizeInformation)) return entries;
  for (DWORD i = 0; i < info.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) break;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // SidStart is only the first four bytes of the SID; the rest follows in memory, so its address
    // serves as the SID pointer.
    entries.push_back({SidText(&allowed->SidStart), allowed->Mask});
  }
  return entries;
}

TEST(SecurityAttributesMaker, ConstructionTakesUserAndEveryoneSids) {
  TSecurityAttributesMaker maker;
  EXPECT_FALSE(maker.IncludeUser);
  EXPECT_FALSE(maker.IncludeEveryone);
  ASSERT_NE(maker.EveryoneSid(), nullptr);
  EXPECT_EQ(SidText(maker.EveryoneSid()), L"S-1-1-0");
  // A SID takes 8 bytes plus 4 for each subauthority, and S-1-1-0 has one.
  EXPECT_EQ(GetLengthSid(maker.EveryoneSid()), 12u);
  ASSERT_NE(maker.UserSid(), nullptr);
  // A result of 0 from rfind with position 0 means that the text starts with this prefix.
  EXPECT_EQ(SidText(maker.UserSid()).rfind(L"S-1-5-", 0), 0u);
}

struct Selection {
  bool User, Everyone;
};

class Build : public ::testing::TestWithParam<Selection> {};

// Every selection gives a list of the principals in the order user, Everyone, each granting
// GENERIC_ALL, whose size is the header plus each entry's fixed part and SID.
TEST_P(Build, ListHoldsTheSelectedPrincipalsInOrder) {
  TSecurityAttributesMaker maker;
  maker.IncludeUser = GetParam().User;
  maker.IncludeEveryone = GetParam().Everyone;
  ASSERT_TRUE(maker.Build());

  std::vector<std::wstring> expected;
  // The header of an access list takes 8 bytes. Each entry adds 8 for its own header and mask,
  // then the SID, so Everyone alone gives 8 + 12 + 8 = 28.
  DWORD size = 8;
  if (GetParam().User) {
    expected.push_back(SidText(maker.UserSid()));
    size += GetLengthSid(maker.UserSid()) + 8;
  }
  if (GetParam().Everyone) {
    expected.push_back(L"S-1-1-0");
    size += 12 + 8;
  }
  EXPECT_EQ(maker.AclSize(), size);
  auto entries = Entries(maker.Acl());
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].Sid, expected[i]);
    EXPECT_EQ(entries[i].Mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
  }

  SECURITY_ATTRIBUTES* sa = maker.SecurityAttributes();
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(sa->nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_FALSE(sa->bInheritHandle);
  EXPECT_EQ(sa->lpSecurityDescriptor, maker.SecurityDescriptor());
  // The starting values are the opposite of those expected, so a call that set nothing would be
  // noticed.
  BOOL present = FALSE, defaulted = TRUE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(sa->lpSecurityDescriptor, &present, &dacl, &defaulted));
  // This matters most for the empty selection: a present but empty list grants nobody access,
  // whereas a missing list grants it to everybody.
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  // The descriptor points to the maker's own list and holds no copy, so the maker has to outlive
  // any use of the attributes.
  EXPECT_EQ(dacl, maker.Acl());
}

INSTANTIATE_TEST_SUITE_P(Selections, Build,
                         ::testing::Values(Selection{false, false}, Selection{true, false},
                                           Selection{false, true}, Selection{true, true}));

// A second build makes the list anew from the flags as they are then.
TEST(SecurityAttributesMaker, RebuildFollowsTheFlags) {
  TSecurityAttributesMaker maker;
  maker.IncludeEveryone = true;
  ASSERT_TRUE(maker.Build());
  maker.IncludeUser = true;
  ASSERT_TRUE(maker.Build());
  auto entries = Entries(maker.Acl());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Sid, L"S-1-1-0");
  // With both flags off only the 8-byte header remains, and no entry of the earlier builds may
  // survive.
  maker.IncludeUser = maker.IncludeEveryone = false;
  ASSERT_TRUE(maker.Build());
  EXPECT_EQ(maker.AclSize(), 8u);
  EXPECT_TRUE(Entries(maker.Acl()).empty());
}

// The system enforces the list: a named object created with an empty list cannot be opened
// again, one that grants Everyone full access can.
TEST(SecurityAttributesMaker, SystemEnforcesTheBuiltList) {
  for (bool everyone : {false, true}) {
    TSecurityAttributesMaker maker;
    maker.IncludeEveryone = everyone;
    ASSERT_TRUE(maker.Build());
    // The process id keeps parallel runs apart, and the final letter keeps the two rounds apart.
    std::wstring name = L"SecurityAttributesMakerTest" + std::to_wstring(GetCurrentProcessId()) +
                        (everyone ? L"E" : L"N");
    // Creation succeeds even with the empty list, because the list is checked only when an
    // existing object is opened.
    HANDLE event = CreateEventW(maker.SecurityAttributes(), TRUE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr) << GetLastError();
    // The first handle must still be open here. Otherwise the name would be gone and the error
    // would be a missing object instead of denied access.
    HANDLE again = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    // Fetched at once, before another call can replace it.
    DWORD error = GetLastError();
    if (everyone) {
      EXPECT_NE(again, nullptr) << error;
    } else {
      EXPECT_EQ(again, nullptr);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    if (again) CloseHandle(again);
    CloseHandle(event);
  }
}

}  // namespace
