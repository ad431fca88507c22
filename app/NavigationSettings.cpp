/*
 * Stores integer settings in the registry and announces changes by a broadcast message.
 * SetNavParam turns a kind into a value name; for kinds 2, 3 and 5 it first points the shared
 * g_currentKey at a subkey, which WriteNavModeValue uses for one write and then resets.
 * RegisterNavUpdateMessage has to run beforehand, or nothing is broadcast.
 */
#include "app/NavigationSettings.h"

#include "foundation/RegLib.h"

namespace app {

namespace {

UINT g_updateMessage = 0;
// The key of the next per-mode write; the navigation key between writes.
std::string g_currentKey = kNavigationKey;

bool WriteUserThenMachine(const std::string& key, const std::string& name, int value) {
  if (foundation::WriteRegInteger(HKEY_CURRENT_USER, key, name, value)) return true;
  return foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, key, name, value);
}

}  // namespace

bool WriteNavValue(const std::string& Name, int Value) { return WriteUserThenMachine(kNavigationKey, Name, Value); }

bool WriteNavModeValue(const std::string& Name, int Value) {
  const bool written = WriteUserThenMachine(g_currentKey, Name, Value);
  g_currentKey = kNavigationKey;
  return written;
}

bool SetNavParam(BYTE Kind, int Value, bool Notify, const std::string& SubKey) {
  bool written = false;
  switch (Kind) {
    case 1:
      written = WriteNavValue("NavigationMode", Value);
      break;
    case 2:
    case 3:
    case 5:
      g_currentKey = std::string(kNavigationKey) + "\\" + SubKey;
      written = WriteNavModeValue(Kind == 2 ? "MotionSensitivity" : Kind == 3 ? "KeyRepeatDelay" : "NavSecondMode",
                                  Value);
      break;
    case 4:
      written = WriteNavModeValue("TempMode", Value);
      break;
    default:
      return false;
  }
  // A failed write is never announced. With Notify, false can also follow a successful write: when
  // the message is not registered, the value stays stored and only the announcement is missing.
  return Notify && written ? NotifyNavParamsUpdated() : written;
}

bool NotifyNavParamsUpdated() {
  if (g_updateMessage == 0) return false;
  PostMessageA(HWND_BROADCAST, g_updateMessage, 0, 0);
  return true;
}

void RegisterNavUpdateMessage() { g_updateMessage = RegisterWindowMessageA("ATNavParamsUpdatedMsg"); }

UINT NavUpdateMessage() { return g_updateMessage; }

}  // namespace app
