/*
 * Answers calls with the numbers scripted for their key and appends calls to a log file. The first
 * Next loads the script into the queues, and later calls only move through them. Log needs no
 * script and looks up its file name anew each time. One mutex guards both the queues and the
 * append.
 */
#include "tests/standins/StandinScript.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "tests/support/TestFiles.h"

namespace standin {
namespace {

struct Queue {
  std::vector<int64_t> values;
  size_t next = 0;
};

std::mutex lock;
bool loaded = false;
std::map<std::string, Queue> queues;

std::string Env(const char* name) {
  char buffer[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

void LoadScript() {
  // Set before the path is looked at, so a missing script is not tried again and later calls get
  // their fallback.
  loaded = true;
  std::string path = Env("STANDIN_SCRIPT");
  if (path.empty()) return;
  std::istringstream lines(testsupport::ReadText(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    // A key found on two lines keeps one queue, with the second line's values behind the first's.
    Queue& q = queues[key];
    std::string word;
    while (words >> word) q.values.push_back(std::strtoll(word.c_str(), nullptr, 0));
  }
}

}  // namespace

int64_t Next(const char* key, int64_t fallback) {
  std::lock_guard guard(lock);
  if (!loaded) LoadScript();
  auto it = queues.find(key);
  if (it == queues.end() || it->second.values.empty()) return fallback;
  Queue& q = it->second;
  int64_t v = q.values[q.next];
  // Stops on the last value: for "-124 0" the calls get -124, 0, 0 and so on.
  if (q.next + 1 < q.values.size()) ++q.next;
  return v;
}

void Log(const char* name, std::initializer_list<int64_t> args) {
  std::string path = Env("STANDIN_LOG");
  if (path.empty()) return;
  std::string line = name;
  for (int64_t a : args) line += ' ' + std::to_string(a);
  line += "\r\n";
  std::lock_guard guard(lock);
  // FILE_APPEND_DATA alone: every write lands at the end, also across processes.
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace standin
