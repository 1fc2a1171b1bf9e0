#pragma once

// A class reference filled by a lookup by name on first use. While the lookup finds
// nothing the reference stays empty and the next use looks again, so a class that
// arrives later (another library's) is still found. Main thread only.

#include "objc/runtime.h"

class CachedClass {
public:
    explicit constexpr CachedClass(const char* name) : m_name(name) {}

    Class get() {
        if (!m_class) m_class = objc_getClass(m_name);
        return m_class;
    }

private:
    const char* m_name;
    Class m_class = nullptr;
};
