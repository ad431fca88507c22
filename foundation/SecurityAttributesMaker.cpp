/*
 * Builds a chain of three linked parts: an access list, a descriptor pointing at the list and a
 * record pointing at the descriptor. The constructor fetches the SIDs once, and Build reads them
 * with the two Include flags to size and fill the list. Windows stores plain pointers between the
 * parts, so the object has to own all three for as long as the record is used.
 */
#include "foundation/SecurityAttributesMaker.h"

#include "foundation/Handle.h"

namespace foundation {

namespace {

// AllocateAndInitializeSid memory must go back through FreeSid, so it cannot be held in a
// HeapBlock.
struct SidFreer {
  void operator()(PSID sid) const noexcept { FreeSid(sid); }
};

HeapBlock HeapAllocate(DWORD size) { return HeapBlock(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size)); }

// A process-heap copy of a valid SID, or none.
HeapBlock CopySidToHeap(PSID sid) {
  if (!sid || !IsValidSid(sid)) return nullptr;
  DWORD length = GetLengthSid(sid);
  HeapBlock copy = HeapAllocate(length);
  if (!copy || !CopySid(length, copy.get(), sid)) return nullptr;
  return copy;
}

}  // namespace

TSecurityAttributesMaker::TSecurityAttributesMaker() : UserSid_(GetUserSid()), EveryoneSid_(GetEveryoneSid()) {}

HeapBlock TSecurityAttributesMaker::GetUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return nullptr;
  UniqueHandle token(raw);
  DWORD size = 0;
  // This first call only asks for the size and is expected to fail with ERROR_INSUFFICIENT_BUFFER;
  // any other outcome gives no SID.
  if (GetTokenInformation(raw, TokenUser, nullptr, 0, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return nullptr;
  HeapBlock info = HeapAllocate(size);
  if (!info || !GetTokenInformation(raw, TokenUser, info.get(), size, &size)) return nullptr;
  // The SID lies inside the info block, which is freed on return, hence the copy.
  return CopySidToHeap(static_cast<TOKEN_USER*>(info.get())->User.Sid);
}

HeapBlock TSecurityAttributesMaker::GetEveryoneSid() {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID raw = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &raw)) return nullptr;
  std::unique_ptr<void, SidFreer> sid(raw);
  return CopySidToHeap(raw);
}

bool TSecurityAttributesMaker::Build() {
  // Everything of an earlier build goes first: a record that survived a failed build would
  // point at a descriptor whose list had been replaced.
  SecurityAttributes_.reset();
  SecurityDescriptor_.reset();
  Acl_.reset();
  AclSize_ = 0;

  // The list header, plus for each principal an access-allowed entry without its SID, plus the SID.
  constexpr DWORD kAclHeader = sizeof(ACL);
  // The entry structure already includes the first DWORD of the SID, which GetLengthSid counts
  // again. For Everyone alone the size is 8 + (12 - 4) + 12 = 28 bytes.
  constexpr DWORD kAceWithoutSid = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
  DWORD size = kAclHeader;
  for (auto [selected, sid] : {std::pair{IncludeUser, UserSid()}, std::pair{IncludeEveryone, EveryoneSid()}}) {
    // With neither principal selected the list is just its header, and an empty list grants access
    // to nobody.
    if (!selected) continue;
    if (!sid) return false;
    size += GetLengthSid(sid) + kAceWithoutSid;
  }
  HeapBlock acl = HeapAllocate(size);
  if (!acl || !InitializeAcl(static_cast<PACL>(acl.get()), size, ACL_REVISION)) return false;
  // Stored before the entries are added, because Acl() reads this member.
  Acl_ = std::move(acl);
  AclSize_ = size;
  if (IncludeUser && !AddAccessAllowedAce(Acl(), ACL_REVISION, GENERIC_ALL, UserSid())) return false;
  if (IncludeEveryone && !AddAccessAllowedAce(Acl(), ACL_REVISION, GENERIC_ALL, EveryoneSid())) return false;

  auto descriptor = std::make_unique<SECURITY_DESCRIPTOR>();
  if (!InitializeSecurityDescriptor(descriptor.get(), SECURITY_DESCRIPTOR_REVISION)) return false;
  if (!SetSecurityDescriptorDacl(descriptor.get(), TRUE, Acl(), FALSE)) return false;
  SecurityDescriptor_ = std::move(descriptor);

  auto record = std::make_unique<SECURITY_ATTRIBUTES>();
  record->nLength = sizeof(SECURITY_ATTRIBUTES);
  record->lpSecurityDescriptor = SecurityDescriptor_.get();
  record->bInheritHandle = FALSE;
  // Set last, so SecurityAttributes() stays null after a failure at any earlier step.
  SecurityAttributes_ = std::move(record);
  return true;
}

}  // namespace foundation
