// Selectors are interned once and never freed, so a SEL compares by address.

#include <mutex>
#include <string>
#include <unordered_map>

#include "class_data.h"

// Interns selector names: sel_registerName looks a name up in one mutex-guarded table and creates
// its objc_selector on first sight, so equal names yield the same pointer.
struct objc_selector {
    std::string name;
};

namespace {

struct SelectorTable {
    std::mutex lock;
    std::unordered_map<std::string, objc_selector*> by_name;
};

SelectorTable& table() {
    // Allocated and never deleted, so the table stays usable by code that runs during static
    // destruction.
    static SelectorTable* instance = new SelectorTable;
    return *instance;
}

}  // namespace

SEL sel_registerName(const char* name) {
    if (!name) return nullptr;
    SelectorTable& t = table();
    std::lock_guard guard(t.lock);
    auto [it, inserted] = t.by_name.try_emplace(name, nullptr);
    if (inserted) it->second = new objc_selector{name};
    return it->second;
}

SEL sel_getUid(const char* name) { return sel_registerName(name); }

const char* sel_getName(SEL sel) { return sel ? sel->name.c_str() : "<null selector>"; }
