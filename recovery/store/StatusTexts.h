#pragma once
// The texts a recovery run shows per day. They come from the language
// library; the run gets them through an injected source so that this layer
// never depends on the library loader.
#include <functional>
#include <string>

// String ids of the status and failure texts of a run.
enum StatusTextId : int {
  kTextWaiting = 59,
  kTextMerging = 60,
  kTextDone = 61,
  kTextCancelled = 63,
  kTextReasonListCameras = 66,
  kTextReadingCamera = 67,  // one argument: the camera number
  kTextReasonListFiles = 68,
  kTextFailed = 70,  // one argument: the failure reason text
  kTextReasonInitDb = 72,
  kTextReasonInsertRows = 73,
  kTextReasonMerge = 74,
  kTextReasonMassDeletion = 80,
};

// Text of a string id; an empty text when the source lacks it.
using StatusTextSource = std::function<std::string(int id)>;

// Built-in English texts, used when no language library is at hand.
std::string BuiltInStatusText(int id);

// Expands the first printf-style conversion of a library text with one
// argument. The library is outside input, so it is never handed to printf as
// a format: only %d/%i/%u (with flags and width) take the number and %s the
// text; "%%" gives "%"; any other conversion stays as it is written.
std::string FormatStatusText(const std::string& format, int number);
std::string FormatStatusText(const std::string& format, const std::string& text);
