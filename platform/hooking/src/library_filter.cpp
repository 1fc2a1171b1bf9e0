#include "library_filter.h"

#include <sys/stat.h>

#include <algorithm>

#include "objc/runtime.h"
#include "plist/plist.h"

namespace substrate::detail {

namespace {

enum class KindMatch { Absent, Matched, Unmatched, Malformed };

// One filter kind: a list of strings of which one must satisfy `matches`.
template <class Predicate>
KindMatch match_kind(const plist::Value& filter, const char* key, Predicate matches) {
    const plist::Value* entry = filter.find(key);
    if (!entry) return KindMatch::Absent;
    const plist::Array* items = entry->as_array();
    if (!items) return KindMatch::Malformed;
    for (const plist::Value& item : *items)
        if (const std::string* text = item.as_string(); text && matches(*text)) return KindMatch::Matched;
    return KindMatch::Unmatched;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

FilterVerdict evaluate_filter(const std::string& host_plist, const ProcessIdentity& process) {
    struct stat info {};
    if (::stat(host_plist.c_str(), &info) != 0) return FilterVerdict::Load;
    std::optional<plist::Value> root = plist::read_dictionary_file(host_plist);
    if (!root) return FilterVerdict::Unreadable;
    const plist::Value* filter = root->find("Filter");
    if (!filter) return FilterVerdict::Load;
    if (!filter->as_dictionary()) return FilterVerdict::Unreadable;

    KindMatch kinds[] = {
        match_kind(*filter, "Bundles", [&](const std::string& id) { return contains(process.bundle_identifiers, id); }),
        match_kind(*filter, "Executables", [&](const std::string& name) { return name == process.executable_name; }),
        match_kind(*filter, "Classes", [](const std::string& name) { return objc_getClass(name.c_str()) != nullptr; }),
    };
    bool any_listed = false, any_matched = false, all_matched = true;
    for (KindMatch kind : kinds) {
        if (kind == KindMatch::Malformed) return FilterVerdict::Unreadable;
        if (kind == KindMatch::Absent) continue;
        any_listed = true;
        any_matched |= kind == KindMatch::Matched;
        all_matched &= kind == KindMatch::Matched;
    }
    if (!any_listed) return FilterVerdict::Load;
    const plist::Value* mode = filter->find("Mode");
    bool any_mode = mode && mode->as_string() && *mode->as_string() == "Any";
    return (any_mode ? any_matched : all_matched) ? FilterVerdict::Load : FilterVerdict::FilteredOut;
}

}  // namespace substrate::detail
