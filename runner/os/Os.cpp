#include "runner/os/Os.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace os {

namespace {

// Longest code the language and region queries hand back.
constexpr size_t kCodeMax = 15;

std::string LocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return std::string();
}

// Splits "ll_CC.codeset@modifier" into its language and region parts.
void SplitLocale(std::string* language, std::string* region) {
    std::string name = LocaleName();
    size_t end = name.find_first_of(".@");
    if (end != std::string::npos) name.resize(end);
    if (name.empty() || name == "C" || name == "POSIX") {
        *language = "en";
        *region = "US";
        return;
    }
    size_t under = name.find('_');
    *language = name.substr(0, under);
    *region = under == std::string::npos ? std::string() : name.substr(under + 1);
    if (language->size() > kCodeMax) language->resize(kCodeMax);
    if (region->size() > kCodeMax) region->resize(kCodeMax);
}

bool ReadFirstLine(const char* path, std::string* out) {
    FILE* f = fopen(path, "r");
    if (f == nullptr) return false;
    char line[256];
    bool ok = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    if (!ok) return false;
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '\0') return false;
    *out = line;
    return true;
}

}  // namespace

std::string Os_GetLanguage() {
    std::string language, region;
    SplitLocale(&language, &region);
    return language;
}

std::string Os_GetRegion() {
    std::string language, region;
    SplitLocale(&language, &region);
    return region;
}

double Os_GetVersion() {
    utsname name;
    if (uname(&name) != 0) return -1.0;
    int major = 0, minor = 0;
    if (sscanf(name.release, "%d.%d", &major, &minor) < 1) return -1.0;
    return double(major) * 65536.0 + double(minor);
}

bool Os_IsNetworkConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* a = list; a != nullptr && !connected; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        connected = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return connected;
}

std::string Os_GetMachineId() {
    std::string id;
    if (ReadFirstLine("/etc/machine-id", &id) || ReadFirstLine("/var/lib/dbus/machine-id", &id)) return id;
    return "NOT SUPPORTED";
}

std::string Os_NormaliseUrl(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') {
            // Keep the scheme's "//": the slash before this one follows a colon.
            size_t n = out.size();
            bool afterColon = n >= 2 && out[n - 2] == ':';
            if (!afterColon) continue;
        }
        out += c;
    }
    return out;
}

int Os_OpenUrl(const std::string& url) {
    std::string text = Os_NormaliseUrl(url);
    const char* opener = getenv(kUrlOpenerVariable);
    if (opener == nullptr || opener[0] == '\0') opener = kUrlOpener;
    std::string program = opener;
    char* argv[] = {program.data(), text.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's terminal input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return 1;
    // Some openers stay until the browser closes: the child is reaped on a
    // thread of its own so the game never waits for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

}  // namespace os
