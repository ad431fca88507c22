// Ends a process at the moment something happens in the prefix, as a power cut would: a file
// whose name matches a pattern appears in a folder or leaves it (deleted, or moved away), or a
// registry value is written. The watch runs on a thread of its own from the change notifications
// of the prefix's server (ReadDirectoryChangesW over Wine's inotify watches, and
// RegNotifyChangeKeyValue, which the server signals in the same request that writes the value),
// so the process is ended within the server's round trip after the event, whatever its timing.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>

namespace prefixstate {

// What ends the process.
struct TKillEvent {
  enum TKind { FileAppears, FileLeaves, ValueWritten };
  TKind Kind = FileAppears;
  // FileAppears, FileLeaves: the folder watched (it must exist) and a pattern over the names of
  // its files ("*", "?", any letter case). Only the folder itself: Wine's watches of a whole
  // tree miss what happens in its subfolders.
  std::string Folder;
  std::string Pattern;
  // ValueWritten: the value Name of Root\Key, as this process's registry view sees it. The key
  // need not exist yet: Watched, an existing key above it, is watched with its whole subtree.
  // The value is looked for at each change notified, so one that is deleted again at once (within
  // the watcher's wake-up) can be missed: watch values that stay.
  HKEY Root = nullptr;
  std::string Watched;
  std::string Key;
  std::string Name;
  // Only a value whose text is exactly this, when not empty.
  std::string Data;

  static TKillEvent Appears(std::string Folder, std::string Pattern);
  static TKillEvent Leaves(std::string Folder, std::string Pattern);
  static TKillEvent Written(HKEY Root, std::string Watched, std::string Key, std::string Name,
                            std::string Data = {});
  // For messages: what the event is.
  std::string Describe() const;
};

class TEventKiller {
 public:
  // Starts watching for Event; the watch is in place when the constructor returns.
  explicit TEventKiller(TKillEvent Event);
  TEventKiller(const TEventKiller&) = delete;
  TEventKiller& operator=(const TEventKiller&) = delete;
  // Stops watching; a process handed over is not touched any more.
  ~TEventKiller();

  // The process to end (the killer keeps its own handle). When the event has already happened,
  // the process is ended at once.
  void Target(HANDLE Process);
  // True once the event happened (whether or not a process was there to end).
  bool Fired() const;
  // True when the killer ended the process. Asked once the process has ended, it waits for the
  // killer's own call to return (the process may end before that call does).
  bool Killed() const;
  // What was seen at the event: the name and action, or the value.
  std::string Seen() const;

 private:
  void WatchFiles();
  void WatchValue();
  void Fire(const std::string& Seen);

  TKillEvent event_;
  HANDLE stop_ = nullptr;
  HANDLE armed_ = nullptr;
  mutable std::mutex lock_;  // everything below, and the kill itself
  HANDLE process_ = nullptr;
  std::string seen_;
  bool fired_ = false;
  bool killed_ = false;
  std::thread thread_;
};

}  // namespace prefixstate
