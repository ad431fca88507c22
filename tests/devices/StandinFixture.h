// Test support for the stand-in vendor libraries: places them in the prefix's system folder
// (where the device layer loads them from), writes their script and reads their call log.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace devtest {

// Copies the stand-in FileName from the build's stand-in folder (STANDIN_DIR) into the system
// folder; false when that fails. Tests that call it run in a private clone of the prefix.
bool InstallStandin(const wchar_t* fileName);
// Deletes FileName from the system folder (the library must not be loaded).
void RemoveStandin(const wchar_t* fileName);
// The full Windows path of a program or file in the stand-in folder.
std::string StandinPath(const char* fileName);

// A script and a log file in the temporary folder, named in STANDIN_SCRIPT and STANDIN_LOG;
// both are emptied now and deleted with the object.
class StandinSession {
 public:
  StandinSession();
  ~StandinSession();
  StandinSession(const StandinSession&) = delete;
  StandinSession& operator=(const StandinSession&) = delete;
  // Replaces the script (the stand-in reads it at its next load).
  void Script(const std::string& text);
  // The log lines so far; ClearLog empties it.
  std::vector<std::string> Log() const;
  void ClearLog();
  // The log lines whose entry point is Name (their first word).
  std::vector<std::string> Calls(const std::string& name) const;

 private:
  std::string script_, log_;
};

}  // namespace devtest
