// The sensor vendor's navigation settings: integers under "SOFTWARE\Authentec\AT75\Navigation",
// written for the current user (or, when that fails, for the machine), and the broadcast message
// "ATNavParamsUpdatedMsg" that makes the navigation tool read them again. User-interface thread
// only.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

namespace app {

inline constexpr char kNavigationKey[] = "SOFTWARE\\Authentec\\AT75\\Navigation";

// Writes one setting and, with Notify, announces it when written. Kinds: 1 "NavigationMode"
// (navigation key), 2 "MotionSensitivity", 3 "KeyRepeatDelay" and 5 "NavSecondMode" (under the
// key of mode SubKey), 4 "TempMode" (navigation key); any other kind writes nothing and is false.
// The result is the write's, or with Notify that of NotifyNavParamsUpdated.
bool SetNavParam(BYTE Kind, int Value, bool Notify, const std::string& SubKey);
// Writes Name under the navigation key: HKEY_CURRENT_USER, else HKEY_LOCAL_MACHINE.
bool WriteNavValue(const std::string& Name, int Value);
// The same under the current key, which then returns to the navigation key whatever the result.
bool WriteNavModeValue(const std::string& Name, int Value);
// Posts the update message to every top-level window; false when it is not registered.
bool NotifyNavParamsUpdated();
// Registers "ATNavParamsUpdatedMsg" (the unit's start-up); its number is 0 when that fails.
void RegisterNavUpdateMessage();
UINT NavUpdateMessage();

}  // namespace app
#endif
