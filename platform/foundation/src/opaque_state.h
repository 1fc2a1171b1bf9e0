#pragma once

// The storage of NSData and NSDate, the property-list values this system only
// carries along.

#include <cstdint>
#include <vector>

#include "objc/class_builder.h"

namespace foundation {

struct DataState {
    std::vector<std::uint8_t> bytes;
};
struct DateState {
    double seconds_since_2001 = 0;
};

extern objc::IvarBlock<DataState> data_storage;
extern objc::IvarBlock<DateState> date_storage;

// New objects (owned).
id make_data(std::vector<std::uint8_t> bytes);
id make_date(double seconds_since_2001);

}  // namespace foundation
