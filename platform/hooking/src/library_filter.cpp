/*
 * Decides from a property list whether a library may load into a process. The file is opened
 * inside the device root and parsed, then each filter kind is reduced to absent, matched,
 * unmatched or malformed, and the mode combines those results into one verdict.
 */
#include "library_filter.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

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
    // Entries that are not strings are passed over, so an empty list or one without strings counts
    // as unmatched, not malformed.
    for (const plist::Value& item : *items)
        if (const std::string* text = item.as_string(); text && matches(*text)) return KindMatch::Matched;
    return KindMatch::Unmatched;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

FilterVerdict evaluate_filter(const device::RootDirectory& device_root, const std::string& device_plist,
                              const ProcessIdentity& process) {
    int error = 0;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the reader refuses it.
    device::Descriptor file = device_root.open_path(device_plist, O_RDONLY | O_NONBLOCK, &error);
    // Only a file that does not exist means "no filter"; a refused permission, for example, keeps
    // the library out.
    if (!file) return error == ENOENT ? FilterVerdict::Load : FilterVerdict::Unreadable;
    std::optional<plist::Value> root = plist::read_open_dictionary_file(file.get());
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
        // One malformed kind decides the verdict, even under "Any" with another kind matched.
        if (kind == KindMatch::Malformed) return FilterVerdict::Unreadable;
        // An absent kind must not touch all_matched, or a filter listing only "Bundles" could not
        // pass.
        if (kind == KindMatch::Absent) continue;
        any_listed = true;
        any_matched |= kind == KindMatch::Matched;
        all_matched &= kind == KindMatch::Matched;
    }
    if (!any_listed) return FilterVerdict::Load;
    const plist::Value* mode = filter->find("Mode");
    bool any_mode = mode && mode->as_string() && *mode->as_string() == "Any";
    // With "Bundles" matched and "Executables" unmatched, "Any" loads the library; a missing mode
    // or any other value, "any" included, filters it out.
    return (any_mode ? any_matched : all_matched) ? FilterVerdict::Load : FilterVerdict::FilteredOut;
}

}  // namespace substrate::detail
