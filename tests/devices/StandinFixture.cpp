#include "tests/devices/StandinFixture.h"

#include <fstream>
#include <sstream>

#include "foundation/LibrarySearch.h"
#include "tests/support/TestFiles.h"

namespace devtest {
namespace {

// Widens character by character, which is right for ASCII paths only.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string StandinDir() {
  const char* dir = std::getenv("STANDIN_DIR");
  // An unset variable gives an empty folder name.
  if (!dir) return {};
  std::string path = dir;
  // A Unix path from the build reaches the program as is; Wine maps "/" to drive Z:.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

std::string TempFile(const char* stem) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  // The process id keeps test processes that run in parallel apart; two sessions in one process
  // would share the same files.
  return std::string(dir) + stem + std::to_string(GetCurrentProcessId()) + ".txt";
}

using testsupport::WriteText;

}  // namespace

std::string StandinPath(const char* fileName) { return StandinDir() + '\\' + fileName; }

bool InstallStandin(const wchar_t* fileName) {
  std::wstring source = Widen(StandinDir()) + L'\\' + fileName;
  std::wstring target = foundation::SystemFolder() + L'\\' + fileName;
  // FALSE allows overwriting, so a copy left by an earlier test does no harm.
  return CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

void RemoveStandin(const wchar_t* fileName) {
  DeleteFileW((foundation::SystemFolder() + L'\\' + fileName).c_str());
}

StandinSession::StandinSession() : script_(TempFile("standin-script-")), log_(TempFile("standin-log-")) {
  WriteText(script_, "");
  WriteText(log_, "");
  SetEnvironmentVariableA("STANDIN_SCRIPT", script_.c_str());
  SetEnvironmentVariableA("STANDIN_LOG", log_.c_str());
}

StandinSession::~StandinSession() {
  SetEnvironmentVariableA("STANDIN_SCRIPT", nullptr);
  SetEnvironmentVariableA("STANDIN_LOG", nullptr);
  DeleteFileA(script_.c_str());
  DeleteFileA(log_.c_str());
}

void StandinSession::Script(const std::string& text) { WriteText(script_, text); }

std::vector<std::string> StandinSession::Log() const {
  std::ifstream in(log_, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so a carriage return stays at the end of the line and has
    // to be cut.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void StandinSession::ClearLog() { WriteText(log_, ""); }

std::vector<std::string> StandinSession::Calls(const std::string& name) const {
  std::vector<std::string> hits;
  for (const std::string& line : Log()) {
    // The space keeps longer names out: a search for ATEndVerify does not return "ATEndVerifyA 68
    // 0".
    if (line == name || line.rfind(name + ' ', 0) == 0) hits.push_back(line);
  }
  return hits;
}

}  // namespace devtest
