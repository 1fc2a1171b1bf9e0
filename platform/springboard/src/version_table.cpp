/*
 * Turns the version table into one flag per difference, after checking the table at compile time.
 */
#include "version_table.h"

namespace springboard_impl {

static_assert([] {
    for (std::size_t i = 0; i < difference_count; ++i)
        if (static_cast<std::size_t>(version_table[i].difference) != i) return false;
    return true;
}(), "version_table lists the differences in their enum order");

VersionTraits::VersionTraits(device::OSVersion version) : m_version(version) {
    // `since` is inclusive: 14.0.0 sets the 13.0 and 14.0 rows and leaves the 15.0 ones false.
    for (const VersionRow& row : version_table) m_has[static_cast<std::size_t>(row.difference)] = version >= row.since;
}

}  // namespace springboard_impl
