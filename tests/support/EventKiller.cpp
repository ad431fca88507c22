/*
 * Watches a folder or a registry value on its own thread and terminates a process when the event
 * comes. The constructor starts the watch and waits for armed_, which is set once notifications
 * are requested or the watch has ended. Event and process may come in either order: Fire ends a
 * process already handed over, and Target ends one that arrives after the event. lock_ guards the
 * state the two share, and stop_ lets the destructor wake the thread and join it.
 */
#include "tests/support/EventKiller.h"

#include <vector>

#include "foundation/PatternList.h"

namespace prefixstate {

namespace {

std::wstring Wide(const std::string& text) {
  // The extra character keeps the buffer from being empty. For empty text the conversion returns
  // 0, and so does a failed one; both give an empty string.
  std::wstring wide(text.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

std::string Narrow(const wchar_t* text, std::size_t length) {
  // Leaves room for two bytes per character, as double-byte code pages need. A conversion that
  // fails gives an empty string.
  std::string narrow(length * 2 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), narrow.data(),
                                    static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return narrow;
}

const char* ActionName(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED:
      return "added";
    case FILE_ACTION_REMOVED:
      return "removed";
    case FILE_ACTION_MODIFIED:
      return "modified";
    case FILE_ACTION_RENAMED_OLD_NAME:
      return "renamed from";
    case FILE_ACTION_RENAMED_NEW_NAME:
      return "renamed to";
    default:
      return "changed";
  }
}

}  // namespace

TKillEvent TKillEvent::Appears(std::string Folder, std::string Pattern) {
  TKillEvent event;
  event.Kind = FileAppears;
  event.Folder = std::move(Folder);
  event.Pattern = std::move(Pattern);
  return event;
}

TKillEvent TKillEvent::Leaves(std::string Folder, std::string Pattern) {
  TKillEvent event = Appears(std::move(Folder), std::move(Pattern));
  event.Kind = FileLeaves;
  return event;
}

TKillEvent TKillEvent::Written(HKEY Root, std::string Watched, std::string Key, std::string Name,
                               std::string Data) {
  TKillEvent event;
  event.Kind = ValueWritten;
  event.Root = Root;
  event.Watched = std::move(Watched);
  event.Key = std::move(Key);
  event.Name = std::move(Name);
  event.Data = std::move(Data);
  return event;
}

std::string TKillEvent::Describe() const {
  switch (Kind) {
    case FileAppears:
      return Pattern + " appears in " + Folder;
    case FileLeaves:
      return Pattern + " leaves " + Folder;
    case ValueWritten:
      return Key + " : " + Name + (Data.empty() ? "" : " = " + Data) + " is written";
  }
  return {};
}

TEventKiller::TEventKiller(TKillEvent Event) : event_(std::move(Event)) {
  // Both events are manual-reset: they stay signalled once set, so armed_ may be set a second time
  // at the thread's end without harm.
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  armed_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] {
    if (event_.Kind == TKillEvent::ValueWritten)
      WatchValue();
    else
      WatchFiles();
    SetEvent(armed_);  // also when the watch could not be set up: the constructor must return
  });
  WaitForSingleObject(armed_, INFINITE);
}

TEventKiller::~TEventKiller() {
  // The thread must be told to stop before the join, or the join would wait for as long as no
  // event comes. The handles are closed only after it, since the thread waits on stop_.
  SetEvent(stop_);
  thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  if (process_) CloseHandle(process_);
  CloseHandle(stop_);
  CloseHandle(armed_);
}

void TEventKiller::Target(HANDLE Process) {
  std::lock_guard<std::mutex> hold(lock_);
  if (process_) CloseHandle(process_);
  process_ = nullptr;
  // With a handle of its own the killer does not depend on how long the caller keeps Process open.
  DuplicateHandle(GetCurrentProcess(), Process, GetCurrentProcess(), &process_, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  // The event came before the process was handed over, so Fire had nothing to end and it is done
  // here.
  if (fired_ && !killed_ && process_ && TerminateProcess(process_, 99)) killed_ = true;
}

bool TEventKiller::Fired() const {
  std::lock_guard<std::mutex> hold(lock_);
  return fired_;
}

bool TEventKiller::Killed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return killed_;
}

std::string TEventKiller::Seen() const {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_;
}

// Called by the watch at the event. The lock is held across the termination, so Target cannot swap
// the process in between and readers see killed_, fired_ and seen_ change together.
void TEventKiller::Fire(const std::string& Seen) {
  std::lock_guard<std::mutex> hold(lock_);
  if (fired_) return;
  // The process first: every instruction it runs after the event is one the cut did not stop.
  if (process_ && TerminateProcess(process_, 99)) killed_ = true;
  fired_ = true;
  seen_ = Seen;
}

// Keeps one overlapped read on the folder pending and walks the records of each one that
// completes, until a name matches, stop_ is set or a new read cannot be started.
void TEventKiller::WatchFiles() {
  HANDLE folder = CreateFileW(Wide(event_.Folder).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    // Written without the lock: the constructor is still waiting for armed_, so nobody else can
    // reach the object yet.
    seen_ = "cannot watch " + event_.Folder;
    return;
  }
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<DWORD> buffer(16384);  // DWORD-aligned, as the records must be
  // Only changes of names are asked for; writing into an existing file wakes nothing.
  const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
  const bool appears = event_.Kind == TKillEvent::FileAppears;
  bool first = true;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = done;
    // done is manual-reset, so without this the next wait would return at once on the previous
    // read's signal.
    ResetEvent(done);
    if (!ReadDirectoryChangesW(folder, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)),
                               FALSE, filter, nullptr, &overlapped, nullptr))
      break;
    // Signalled only after the first read has been accepted, because from then on the system
    // collects changes for this handle.
    if (first) {
      SetEvent(armed_);
      first = false;
    }
    // When both are signalled the lower index wins, so a change that has already arrived is still
    // looked at before the stop.
    HANDLE handles[] = {done, stop_};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
      // The system may write to buffer and overlapped until the cancelled read has ended, so its
      // end is awaited before they go out of scope.
      CancelIo(folder);
      WaitForSingleObject(done, 1000);
      break;
    }
    DWORD bytes = 0;
    // With zero bytes there is no record to walk, and the next round starts a new read.
    if (!GetOverlappedResult(folder, &overlapped, &bytes, FALSE) || bytes == 0) continue;
    auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data());
    for (;;) {
      const DWORD action = record->Action;
      // A rename gives two records, one for the old name and one for the new. Moving a.tmp to
      // a.txt therefore counts as a.tmp leaving and a.txt appearing.
      const bool match = appears ? (action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME)
                                 : (action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME);
      if (match) {
        // FileName has no terminating zero and its length is in bytes: 10 bytes are 5 characters.
        const std::string name = Narrow(record->FileName, record->FileNameLength / sizeof(wchar_t));
        if (foundation::MatchPatternNoCase(name, event_.Pattern)) {
          Fire(std::string(ActionName(action)) + " " + name);
          break;
        }
      }
      // NextEntryOffset counts bytes from the start of this record, hence the step through a char
      // pointer; 0 marks the last one.
      if (record->NextEntryOffset == 0) break;
      record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(reinterpret_cast<const char*>(record) +
                                                                record->NextEntryOffset);
    }
    if (Fired()) break;
  }
  CloseHandle(done);
  CloseHandle(folder);
}

// Looks the value up once at the start and again after each change below Watched. A value that
// already fits when the watch starts therefore counts as the event at once.
void TEventKiller::WatchValue() {
  HKEY watched = nullptr;
  if (RegOpenKeyExA(event_.Root, event_.Watched.c_str(), 0, KEY_NOTIFY | KEY_READ, &watched) !=
      ERROR_SUCCESS) {
    seen_ = "cannot watch " + event_.Watched;
    return;
  }
  // Auto-reset, unlike the event in WatchFiles: the wait that sees it also clears it for the next
  // round.
  HANDLE changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Key names are included because the key itself may still have to be created below Watched.
  const DWORD filter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
  // Opens the key afresh at each look, as it may not have existed the last time. A missing key, a
  // missing value or one longer than 4095 bytes counts as not written yet.
  auto written = [this](std::string& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(event_.Root, event_.Key.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return false;
    char data[4096] = {};
    DWORD size = sizeof(data) - 1, type = 0;
    const bool found = RegQueryValueExA(key, event_.Name.c_str(), nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!found) return false;
    // The size of a REG_SZ normally counts its terminating zero: "abc" comes back as 4 and is kept
    // as 3 characters. Other types keep all their bytes.
    text.assign(data, type == REG_SZ && size > 0 ? size - 1 : size);
    return event_.Data.empty() || text == event_.Data;
  };
  bool first = true;
  for (;;) {
    // Armed before the look, so no write between the look and the wait is missed.
    if (RegNotifyChangeKeyValue(watched, TRUE, filter, changed, TRUE) != ERROR_SUCCESS) break;
    if (first) {
      SetEvent(armed_);
      first = false;
    }
    std::string text;
    if (written(text)) {
      Fire(event_.Key + " : " + event_.Name + " = " + text);
      break;
    }
    HANDLE handles[] = {changed, stop_};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) break;
  }
  CloseHandle(changed);
  RegCloseKey(watched);
}

}  // namespace prefixstate
