// FILETIME <-> calendar fields <-> time texts, with plain integer arithmetic:
// no time zone and no C library time function is involved.
#include "recovery/recfile/TavTime.h"

#include <cstdio>
#include <limits>

namespace {

// Turns 100-nanosecond tick counts into calendar fields and 17-digit texts and back, with a day
// number counted from 1970 as the link between the two sides. One direction divides ticks down to
// milliseconds, splits off the days and derives the date; the other checks the fields first, then
// multiplies up. Text output goes through the fields, and parsing cuts the digits into fields that
// pass the same check. The functions share no mutable state and need no order of calls.
constexpr int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134774;
// The last year a FILETIME is ever converted from calendar fields (the
// largest year Windows itself accepts), far below the 64-bit limit.
constexpr int64_t kLastYear = 30827;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 31 for April, 61 for
  // May.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // The last term matters on the final day of a 400-year era: for doe 146096 it gives 145999 / 365
  // = 399, where 146000 would give year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the array.
int DaysInMonth(int64_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The last `width` decimal digits of a non-negative value.
int64_t LastDigits(int64_t value, int width) {
  int64_t modulus = 1;
  for (int i = 0; i < width; ++i) modulus *= 10;
  value %= modulus;
  // The remainder of a negative value is negative; -1 at width 2 becomes 99, so only digits reach
  // the text.
  return value < 0 ? value + modulus : value;
}

int64_t DigitGroup(const std::string& text, size_t from, size_t count) {
  int64_t value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

TavTimeFields FileTimeToFields(TavFileTime time) {
  // Ticks below a millisecond are dropped, so a round trip through the fields rounds down.
  const uint64_t totalMs = time / kTavFileTimePerMs;
  const int64_t days = static_cast<int64_t>(totalMs / kMsPerDay);
  int64_t msOfDay = static_cast<int64_t>(totalMs % kMsPerDay);
  TavTimeFields fields;
  CivilFromDays(days - kDaysFrom1601To1970, fields.year, fields.month, fields.day);
  fields.hour = static_cast<int>(msOfDay / 3600000);
  msOfDay %= 3600000;
  fields.minute = static_cast<int>(msOfDay / 60000);
  msOfDay %= 60000;
  fields.second = static_cast<int>(msOfDay / 1000);
  fields.millisecond = static_cast<int>(msOfDay % 1000);
  return fields;
}

bool FieldsToFileTime(const TavTimeFields& f, TavFileTime& time) {
  if (f.year < 1601 || f.year > kLastYear || f.month < 1 || f.month > 12) return false;
  // Must follow the month check, which keeps DaysInMonth inside its array.
  if (f.day < 1 || f.day > DaysInMonth(f.year, f.month)) return false;
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59) return false;
  if (f.second < 0 || f.second > 59 || f.millisecond < 0 || f.millisecond > 999) return false;
  const int64_t days = DaysFromCivil(f.year, f.month, f.day) + kDaysFrom1601To1970;
  const int64_t ms = days * kMsPerDay + f.hour * int64_t{3600000} + f.minute * int64_t{60000} +
                     f.second * int64_t{1000} + f.millisecond;
  time = static_cast<TavFileTime>(ms) * kTavFileTimePerMs;
  return true;
}

TavFileTime MakeFileTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  TavFileTime time = 0;
  // 0 is also the valid result for 1601-01-01 00:00:00.000.
  if (!FieldsToFileTime({year, month, day, hour, minute, second, millisecond}, time)) return 0;
  return time;
}

TavFileTime AddMilliseconds(TavFileTime time, int64_t milliseconds) {
  constexpr TavFileTime kMax = std::numeric_limits<TavFileTime>::max();
  if (milliseconds >= 0) {
    const TavFileTime step = static_cast<TavFileTime>(milliseconds);
    // Checked before multiplying, because the product itself could wrap.
    if (step > kMax / kTavFileTimePerMs) return kMax;
    const TavFileTime delta = step * kTavFileTimePerMs;
    return time > kMax - delta ? kMax : time + delta;
  }
  // Adding 1 before negating keeps the smallest int64_t from overflowing; -5 gives 4 + 1 = 5.
  const TavFileTime step = static_cast<TavFileTime>(-(milliseconds + 1)) + 1;
  if (step > kMax / kTavFileTimePerMs) return 0;
  const TavFileTime delta = step * kTavFileTimePerMs;
  return time < delta ? 0 : time - delta;
}

namespace {

// Writes the last `width` digits of `value`, zero-padded, ending before `end`.
char* PutDigits(char* end, int64_t value, int width) {
  int64_t digits = LastDigits(value, width);
  for (int i = 0; i < width; ++i) {
    *--end = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  return end;
}

// Written digit by digit: the run formats a text for every entry it compares.
void WriteFieldsText(const TavTimeFields& f, char (&text)[kTimeTextLength]) {
  // Filled from the back; the widths 3 + 5 * 2 + 4 use up all 17 characters, leaving no
  // terminator.
  char* end = text + kTimeTextLength;
  end = PutDigits(end, f.millisecond, 3);
  end = PutDigits(end, f.second, 2);
  end = PutDigits(end, f.minute, 2);
  end = PutDigits(end, f.hour, 2);
  end = PutDigits(end, f.day, 2);
  end = PutDigits(end, f.month, 2);
  PutDigits(end, f.year, 4);
}

}  // namespace

std::string FormatTimeText(const TavTimeFields& f) {
  char text[kTimeTextLength];
  WriteFieldsText(f, text);
  return std::string(text, kTimeTextLength);
}

std::string FormatTimeText(TavFileTime time) { return FormatTimeText(FileTimeToFields(time)); }

void WriteTimeText(TavFileTime time, char (&text)[kTimeTextLength]) {
  WriteFieldsText(FileTimeToFields(time), text);
}

TavFileTime ParseTimeText(const std::string& text) {
  if (text.size() != 17) return 0;
  // DigitGroup subtracts '0' unchecked, so signs and spaces must be refused here.
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  TavTimeFields f;
  f.year = DigitGroup(text, 0, 4);
  f.month = static_cast<int>(DigitGroup(text, 4, 2));
  f.day = static_cast<int>(DigitGroup(text, 6, 2));
  f.hour = static_cast<int>(DigitGroup(text, 8, 2));
  f.minute = static_cast<int>(DigitGroup(text, 10, 2));
  f.second = static_cast<int>(DigitGroup(text, 12, 2));
  f.millisecond = static_cast<int>(DigitGroup(text, 14, 3));
  TavFileTime time = 0;
  return FieldsToFileTime(f, time) ? time : 0;
}
