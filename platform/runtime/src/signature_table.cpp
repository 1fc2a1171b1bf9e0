// Type encodings are normalised (offsets dropped: "v24@0:8@16" is "v@:@") and
// interned, so checking a send against a method compares two pointers.

#include <mutex>
#include <string>
#include <unordered_map>

#include "class_data.h"

namespace objc {

// The address is the identity: two encodings match exactly when they intern to the same TypeSig.
struct TypeSig {
    std::string text;
};

namespace {

std::string normalise(const char* encoding) {
    std::string out;
    // Drops digits wherever they stand and keeps the rest in order, so "i16@0:8" becomes "i@:".
    for (const char* c = encoding; *c; ++c)
        if (*c < '0' || *c > '9') out += *c;
    return out;
}

struct SignatureTable {
    std::mutex lock;
    std::unordered_map<std::string, TypeSig*> by_text;
};

SignatureTable& table() {
    static SignatureTable* instance = new SignatureTable;
    return *instance;
}

}  // namespace

const TypeSig* intern_signature(const char* encoding) {
    if (!encoding) return nullptr;
    std::string text = normalise(encoding);
    SignatureTable& t = table();
    std::lock_guard guard(t.lock);
    // One lookup both finds and reserves the entry. The null placeholder is filled before the lock
    // is released, so no other thread reads it.
    auto [it, inserted] = t.by_text.try_emplace(text, nullptr);
    if (inserted) it->second = new TypeSig{text};
    return it->second;
}

// The text belongs to a TypeSig that is never freed, so the returned pointer stays valid.
const char* signature_text(const TypeSig* signature) { return signature ? signature->text.c_str() : ""; }

namespace detail {
// Both sides are interned first, so a declared "v16@0:8" agrees with a derived "v@:"; a real
// difference stops the process.
void check_encoding(Class cls, SEL sel, const char* given, const std::string& derived) {
    if (intern_signature(given) != intern_signature(derived.c_str()))
        platform::fatal("objc", std::string("implementation of ") + (cls ? class_getName(cls) : "nil") + " " +
                                    sel_getName(sel) + " is declared as '" + given + "' but its function type is '" +
                                    derived + "'");
}
}  // namespace detail

}  // namespace objc
