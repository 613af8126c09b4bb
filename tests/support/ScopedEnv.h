// Sets an environment variable for the life of a scope and puts back what was
// there before (or unsets it), so a test leaves the environment as it found it.
#pragma once

#include <stdlib.h>

#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* previous = getenv(name);
        m_had = previous != nullptr;
        if (m_had) m_previous = previous;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_had) setenv(m_name.c_str(), m_previous.c_str(), 1);
        else unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_previous;
};
