#pragma once

// A class reference filled by a lookup by name on first use. The two libraries
// differ in what a lookup that finds nothing means, so the rule is the cache's
// parameter:
//
// - Lookup::until_found (the main library's CachedClass): while the lookup finds
//   nothing the reference stays empty and the next use looks again, so a class
//   that arrives later (another library's) is still found.
// - Lookup::once (the add-on's KeptClass): the first answer, found or not, is kept
//   for the life of the process.
//
// A cache is an object of the file that defines it, so each library keeps its own.
// Main thread only.

#include "objc/runtime.h"

namespace common {

enum class Lookup { until_found, once };

template <Lookup Rule>
class ClassCache {
public:
    explicit constexpr ClassCache(const char* name) : m_name(name) {}

    Class get() {
        if (!m_looked_up) {
            m_class = objc_getClass(m_name);
            m_looked_up = Rule == Lookup::once || m_class;
        }
        return m_class;
    }

private:
    const char* m_name;
    Class m_class = nullptr;
    bool m_looked_up = false;
};

using CachedClass = ClassCache<Lookup::until_found>;
using KeptClass = ClassCache<Lookup::once>;

}  // namespace common
