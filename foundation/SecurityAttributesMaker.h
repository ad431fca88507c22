// Security attributes whose access list grants full access to the current user, Everyone, or both.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <utility>

namespace foundation {

// Owns a block of the process heap.
struct HeapBlockDeleter {
  void operator()(void* block) const noexcept { HeapFree(GetProcessHeap(), 0, block); }
};
using HeapBlock = std::unique_ptr<void, HeapBlockDeleter>;

// Builds a SECURITY_ATTRIBUTES record for objects a caller creates: select the principals with
// IncludeUser / IncludeEveryone, call Build once, pass SecurityAttributes() to the creating call.
// The record stays valid until the maker is destroyed or built again.
class TSecurityAttributesMaker {
 public:
  // Takes copies of the current user's SID and of Everyone's (S-1-1-0); either may be missing.
  TSecurityAttributesMaker();
  TSecurityAttributesMaker(const TSecurityAttributesMaker&) = delete;
  TSecurityAttributesMaker& operator=(const TSecurityAttributesMaker&) = delete;

  // Makes the access list, the descriptor and the record anew. False at the first failing step,
  // or when a selected principal has no SID; the record is then none and must not be used.
  bool Build();

  bool IncludeUser = false;
  bool IncludeEveryone = false;

  PSID UserSid() const { return UserSid_.get(); }
  PSID EveryoneSid() const { return EveryoneSid_.get(); }
  PACL Acl() const { return static_cast<PACL>(Acl_.get()); }
  DWORD AclSize() const { return AclSize_; }
  PSECURITY_DESCRIPTOR SecurityDescriptor() const { return SecurityDescriptor_.get(); }
  SECURITY_ATTRIBUTES* SecurityAttributes() const { return SecurityAttributes_.get(); }

  // A process-heap copy of the token user's SID, or none.
  static HeapBlock GetUserSid();
  // A process-heap copy of the Everyone SID S-1-1-0, or none.
  static HeapBlock GetEveryoneSid();

 private:
  HeapBlock UserSid_;
  HeapBlock EveryoneSid_;
  HeapBlock Acl_;
  DWORD AclSize_ = 0;
  std::unique_ptr<SECURITY_DESCRIPTOR> SecurityDescriptor_;
  std::unique_ptr<SECURITY_ATTRIBUTES> SecurityAttributes_;
};

}  // namespace foundation
#endif
