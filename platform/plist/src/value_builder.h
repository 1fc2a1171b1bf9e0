#pragma once

// The builder behind plist.h's readers: it makes the list into a Value. A
// dictionary that is given a key again keeps the first key's position and takes the
// last value. One thread at a time per instance.

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "plist/builder.h"
#include "small_stack.h"

namespace plist::detail {

class ValueBuilder final : public Builder {
public:
    // The Value, once a whole list was built; nothing otherwise.
    std::optional<Value> take();

    bool boolean(bool value) override { return put(Value::boolean(value)); }
    bool integer(std::int64_t value) override { return put(Value::integer(value)); }
    bool unsigned_integer(std::uint64_t value) override { return put(Value::unsigned_integer(value)); }
    bool real(double value) override { return put(Value::real(value)); }
    bool string(std::string_view utf8) override { return put(Value::string(std::string(utf8))); }
    bool date(double seconds) override { return put(Value::date(seconds)); }
    bool data(std::span<const std::uint8_t> bytes) override { return put(Value::data(Data(bytes.begin(), bytes.end()))); }
    bool uid(std::uint64_t value) override { return put(Value::uid(value)); }
    bool begin_array(std::size_t count) override;
    bool begin_dictionary(std::size_t count) override;
    bool key(std::string_view utf8) override;
    bool end_container() override;

private:
    using KeyIndex = std::unordered_map<std::string_view, std::size_t>;

    struct Open {
        Value* container = nullptr;
        // Key positions, once a dictionary is large enough that a linear search
        // would cost.
        std::unique_ptr<KeyIndex> index;
    };

    // Where the next element goes: the root, an array's new item, or the value
    // under the key just given. nullptr when no element may come now.
    Value* slot();
    bool put(Value value);
    void remember(Open& open, Dictionary& entries);

    std::optional<Value> m_root;
    bool m_complete = false;
    Value* m_pending = nullptr;  // the value slot a key() made
    SmallStack<Open, 8> m_open;
};

}  // namespace plist::detail
