#pragma once

// A class looked up by name once, on first use, and kept for the life of the process.

#include "objc/runtime.h"

namespace addon {

class KeptClass {
public:
    explicit constexpr KeptClass(const char* name) : m_name(name) {}

    Class get() {
        if (!m_looked_up) {
            m_class = objc_getClass(m_name);
            m_looked_up = true;
        }
        return m_class;
    }

private:
    const char* m_name;
    Class m_class = nullptr;
    bool m_looked_up = false;
};

}  // namespace addon
