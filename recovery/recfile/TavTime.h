#pragma once
// Moments in the recording files: FILETIME values, their calendar fields and
// the 17-digit time texts in which the parts of the system pass them on.
#include <cstdint>
#include <string>

// A FILETIME: 100-nanosecond intervals since 1 January 1601, wall-clock time.
using TavFileTime = uint64_t;

inline constexpr int64_t kTavFileTimePerMs = 10000;

struct TavTimeFields {
  int64_t year = 1601;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Calendar fields of a FILETIME, without any time-zone shift.
TavTimeFields FileTimeToFields(TavFileTime time);
// FILETIME of calendar fields; false when a field is out of its range or the
// moment lies before 1601 or beyond the FILETIME range.
bool FieldsToFileTime(const TavTimeFields& fields, TavFileTime& time);
// Shorthand for building moments; gives 0 for invalid fields.
TavFileTime MakeFileTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
// time + milliseconds, held at 0 and at the largest FILETIME instead of wrapping.
TavFileTime AddMilliseconds(TavFileTime time, int64_t milliseconds);

// The 17-digit time text (yyyymmddhhmmssmmm); a field with more digits than
// its width keeps only its last digits.
std::string FormatTimeText(const TavTimeFields& fields);
// text(X): the time text of a FILETIME.
std::string FormatTimeText(TavFileTime time);
// The length of a time text.
inline constexpr size_t kTimeTextLength = 17;
// The same text written into `text`, for a caller that compares many texts
// and keeps few of them.
void WriteTimeText(TavFileTime time, char (&text)[kTimeTextLength]);
// FILETIME of a time text; 0 when the text is not 17 digits or names no
// valid moment.
TavFileTime ParseTimeText(const std::string& text);
