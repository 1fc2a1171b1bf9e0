#pragma once

// Calendar arithmetic for dates in XML form: proleptic Gregorian, UTC, seconds
// since 1970 (the format's epoch of 2001 is applied by the callers).

#include <cstdint>
#include <string_view>

namespace plist::detail {

inline constexpr std::int64_t seconds_1970_to_2001 = 978307200;

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);

// "YYYY-MM-DDTHH:MM:SSZ" (a year of one or more digits, optionally negative) as
// seconds since 1970; false for anything else or a field out of range.
bool parse_date_text(std::string_view text, std::int64_t& unix_seconds);

}  // namespace plist::detail
