/*
 * Converts between stored day counts, calendar parts, ISO text and Unix time. DateTimeParts is the
 * hub: parsing and FromUnixTime fill it and encode it, while formatting and ToUnixTime decode into
 * it first. The two civil-date helpers count days from 1970-01-01, and their callers shift by the
 * value for 1899-12-30, which is -25569.
 */
#include "base/datetime.h"

#include <cmath>
#include <cstdio>

namespace vl {
namespace {

// Howard Hinnant's days-from-civil, shifted to the 1899-12-30 epoch.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so January and February belong to the year before and a leap day
    // comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are lowered first to get the floor; yoe
    // then lies in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; the last term keeps day 146096, the final
    // day of an era, in year 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

int64_t DaysFromEpoch(int year, int month, int day) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           DaysFromCivil(1899, 12, 30);
}

bool IsValidDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

bool IsValidDateTime(TDateTime t) {
    // 0001-01-01 is day -693593; before the epoch the fraction counts forwards, so the whole
    // of that day lies above -693594. 9999-12-31 is day 2958465.
    return std::isfinite(t) && t > -693594.0 && t < 2958466.0;
}

TDateTime EncodeDateTime(const DateTimeParts& p) {
    double days = static_cast<double>(DaysFromEpoch(p.year, p.month, p.day));
    double frac =
        (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    // The time is subtracted before the epoch: 06:00 on day -1 gives -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

DateTimeParts DecodeDateTime(TDateTime t) {
    DateTimeParts p;
    if (!IsValidDateTime(t)) return p;
    // Work in whole milliseconds, rounding like the time of day is shown.
    double dayPart = std::trunc(t);
    double frac = std::fabs(t - dayPart);
    int64_t ms = std::llround(frac * 86400000.0);
    int64_t days = static_cast<int64_t>(dayPart);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += t >= 0 ? 1 : -1;
    }
    CivilFromDays(days + DaysFromCivil(1899, 12, 30), p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

std::string ToIso8601(TDateTime t) {
    if (!IsValidDateTime(t)) return kInvalidDateTimeText;
    DateTimeParts p = DecodeDateTime(t);
    // The text has no milliseconds, so half a second or more moves on to the next whole second.
    // Decoding again carries it: on a date after the epoch, 10:59:59.600 gains 400 ms and becomes
    // 11:00:00.
    if (p.millisecond >= 500) {
        p = DecodeDateTime(EncodeDateTime(p) +
                           (t >= 0 ? 1 : -1) * (1000 - p.millisecond) / 86400000.0);
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
}

std::optional<TDateTime> FromIso8601(const std::string& text) {
    DateTimeParts p;
    char sep = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &p.year, &p.month, &p.day, &sep,
                        &p.hour, &p.minute, &p.second);
    // sscanf returns the number of fields read: 3 is a date alone, 6 lacks the seconds and 7 is
    // complete; 4 and 5 are refused below.
    if (n < 3 || !IsValidDate(p.year, p.month, p.day)) return std::nullopt;
    if (n == 3) {
        p.hour = p.minute = p.second = 0;
        if (text.size() != 10) return std::nullopt;
    } else {
        if ((sep != 'T' && sep != ' ') || n < 6) return std::nullopt;
        if (n == 6) p.second = 0;
        if (p.hour > 23 || p.minute > 59 || p.second > 59 || p.hour < 0 || p.minute < 0 ||
            p.second < 0)
            return std::nullopt;
    }
    return EncodeDateTime(p);
}

TDateTime FromUnixTime(std::time_t t, int millisecond) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec, millisecond});
}

std::time_t ToUnixTime(TDateTime t) {
    if (!IsValidDateTime(t)) return -1;
    DateTimeParts p = DecodeDateTime(t);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // Lets mktime decide whether daylight saving time applies, since the stored local time does
    // not say.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TDateTime DateOf(TDateTime t) {
    // Truncating towards zero suits negative values: -1.25 becomes -1, midnight of the same day.
    return std::trunc(t);
}

}  // namespace vl
