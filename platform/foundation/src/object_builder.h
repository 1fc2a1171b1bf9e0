#pragma once

// Builds Foundation objects from a property list as it is read (or replayed from a
// Value): NSNumber, NSString, NSData, NSDate, and NSArray and NSDictionary for the
// containers, the root of the caller's classes (a mutable class answers a mutable
// root) and every container inside immutable. A Uid becomes {"CF$UID": number}, the
// form in which XML spells one. One thread at a time per instance.

#include <optional>
#include <vector>

#include "objc/ref.h"
#include "plist/builder.h"

namespace foundation {

class ObjectBuilder final : public plist::Builder {
public:
    // How far text can be trusted: a reader hands over checked UTF-8; a Value built
    // by hand may carry any bytes, each stray one of which becomes U+FFFD.
    enum class Text { checked, repaired };

    // root_kind: the only kind of root taken (a read of another stops at once).
    ObjectBuilder(Class array_cls, Class dictionary_cls, Text text, std::optional<plist::Kind> root_kind = {});

    // The root (owned) once a whole list was built; nil otherwise.
    Ref<> take();

    bool boolean(bool value) override;
    bool integer(std::int64_t value) override;
    bool unsigned_integer(std::uint64_t value) override;
    bool real(double value) override;
    bool string(std::string_view utf8) override;
    bool date(double seconds) override;
    bool data(std::span<const std::uint8_t> bytes) override;
    bool uid(std::uint64_t value) override;
    bool begin_array(std::size_t count) override;
    bool begin_dictionary(std::size_t count) override;
    bool key(std::string_view utf8) override;
    bool end_container() override;

private:
    struct Open {
        id container;  // held by its parent, or by m_root
        bool is_dictionary;
        Ref<> key;  // a dictionary's key whose value comes next
    };

    // Takes an owned object into the place the list is at: the root, an array's
    // end, or the dictionary under the pending key.
    bool place(id object, plist::Kind kind);
    bool open(id container, plist::Kind kind);
    id text_object(std::string_view text) const;

    Class m_array_cls;
    Class m_dictionary_cls;
    Text m_text;
    std::optional<plist::Kind> m_root_kind;
    Ref<> m_root;
    bool m_complete = false;
    std::vector<Open> m_open;
};

}  // namespace foundation
