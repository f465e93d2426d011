// Date-times as stored: an 8-byte double of days since 30 December 1899, local time.
// The integer part counts days (negative before the epoch), the fraction is the time of
// day; for negative values the fraction still counts forwards from midnight
// (-1.25 is 29 December 1899, 06:00).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace vl {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
int64_t DaysFromEpoch(int year, int month, int day);
bool IsValidDate(int year, int month, int day);

// Whether a stored value is a date-time we can show: finite and within the years 1..9999.
// Values from damaged files can be anything; those outside are shown as invalid.
bool IsValidDateTime(TDateTime t);
// The text shown for a date-time or a duration that cannot be shown.
inline constexpr const char* kInvalidDateTimeText = "invalid";

TDateTime EncodeDateTime(const DateTimeParts& p);
// A value that is not a valid date-time gives the default parts (1899-12-30 00:00).
DateTimeParts DecodeDateTime(TDateTime t);

// "YYYY-MM-DDTHH:MM:SS" (rounded to the nearest second); kInvalidDateTimeText for a value
// that is not a valid date-time.
std::string ToIso8601(TDateTime t);
// Accepts "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS]" and a blank instead of the "T".
std::optional<TDateTime> FromIso8601(const std::string& text);

// Conversions against the system clock, in local time. ToUnixTime gives -1 for a value that
// is not a valid date-time.
TDateTime FromUnixTime(std::time_t t, int millisecond = 0);
std::time_t ToUnixTime(TDateTime t);

// The whole-day part (the date at midnight).
TDateTime DateOf(TDateTime t);

}  // namespace vl
