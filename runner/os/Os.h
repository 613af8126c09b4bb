// Small operating-system services: the user's language and region, the OS
// version, network connectivity, a machine identifier and opening a URL with
// the desktop's opener.
#pragma once

#include <string>

namespace os {

// Two-letter language and region codes of the user's locale (LC_ALL,
// LC_MESSAGES, then LANG: "de_AT.UTF-8" gives "de" and "AT"); "en" and "US"
// for the C and POSIX locales and when nothing is set. At most 15 bytes each.
std::string Os_GetLanguage();
std::string Os_GetRegion();

// Kernel version as major * 65536 + minor; -1 when unknown.
double Os_GetVersion();

// Whether an interface other than loopback is up with an address.
bool Os_IsNetworkConnected();

// The machine identifier (/etc/machine-id, else /var/lib/dbus/machine-id);
// "NOT SUPPORTED" when neither can be read.
std::string Os_GetMachineId();

// The program that opens URLs, and the environment variable that may name
// another one (tests point it at a recorder).
constexpr const char* kUrlOpener = "xdg-open";
constexpr const char* kUrlOpenerVariable = "KILNWORKS_URL_OPENER";

// Starts the opener with the URL as its single argument, through posix_spawn
// and never a shell, so nothing in the URL can add arguments or commands.
// 0 when it started, 1 when it could not be started.
int Os_OpenUrl(const std::string& url);

// The URL as the opener receives it: backslashes become slashes and doubled
// slashes become single, except right after a colon (the scheme's "//").
std::string Os_NormaliseUrl(const std::string& url);

}  // namespace os
