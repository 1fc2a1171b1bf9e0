/*
 * Walks the rows in order, passing each row's target class, selector and types to that row's own
 * install function.
 */
#include "addon/hook_rows.h"

#include <string_view>

#include "objc/runtime.h"

namespace addon {

void install_rows(const HookRow* rows, unsigned long count) {
    const char* looked_up = nullptr;
    Class cls = nullptr;
    for (unsigned long i = 0; i < count; ++i) {
        const HookRow& row = rows[i];
        // Only the last name is remembered: rows of classes A, A, B, A cost three lookups.
        if (!looked_up || std::string_view(looked_up) != row.class_name) {
            looked_up = row.class_name;
            cls = objc_getClass(row.class_name);
        }
        if (!cls) continue;
        // Class methods live on the metaclass, which is the class of the class object.
        Class target = row.side == Side::class_side ? object_getClass(reinterpret_cast<id>(cls)) : cls;
        row.install(target, sel_registerName(row.selector), row.added_types);
    }
}

}  // namespace addon
