/*
 * Turns calendar dates into day counts from 1970 and back, and reads date text into seconds by way
 * of the first conversion. Both conversions work on years that begin in March, so a leap day falls
 * last, and on 400-year eras of 146097 days.
 */
#include "civil_date.h"

namespace plist::detail {

namespace {

// Nine digits at most fit value; it may hold a partial number after false.
bool digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + unsigned(text[i] - '0');
    }
    return true;
}

}  // namespace

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    // Rounds down for negative years too: year -1 gives era -1 and yoe 399, never a negative yoe.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    unsigned yoe = unsigned(year - era * 400);
    unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 2001-01-01 counts as year 2000: era 5, doe 306, so 730485 + 306 - 719468 = 11323 days.
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned doe = unsigned(days - era * 146097);
    // Takes the leap days out before dividing. The last term matters on an era's final day: 146096
    // gives 145999 / 365 = 399, not 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = std::int64_t(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = y + (month <= 2);
}

bool parse_date_text(std::string_view text, std::int64_t& unix_seconds) {
    bool negative = !text.empty() && text[0] == '-';
    std::size_t at = negative ? 1 : 0;
    // The search starts past a leading minus, so it finds the hyphen that ends the year.
    std::size_t year_end = text.find('-', at);
    if (year_end == std::string_view::npos || year_end == at || year_end - at > 9) return false;
    unsigned year_digits;
    if (!digits(text, at, year_end - at, year_digits)) return false;
    std::int64_t year = negative ? -std::int64_t(year_digits) : std::int64_t(year_digits);
    std::string_view rest = text.substr(year_end);
    // "-MM-DDTHH:MM:SSZ"
    if (rest.size() != 16 || rest[0] != '-' || rest[3] != '-' || rest[6] != 'T' || rest[9] != ':' ||
        rest[12] != ':' || rest[15] != 'Z') {
        return false;
    }
    unsigned month, day, hour, minute, second;
    if (!digits(rest, 1, 2, month) || !digits(rest, 4, 2, day) || !digits(rest, 7, 2, hour) ||
        !digits(rest, 10, 2, minute) || !digits(rest, 13, 2, second)) {
        return false;
    }
    // Second 60 is a leap second and yields the next minute's first second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    unix_seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace plist::detail
