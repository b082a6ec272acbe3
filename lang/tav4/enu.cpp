// English texts of the recovery tool ("tav4enu.dll").
#include "lang/LanguageTable.h"

namespace {

// The Japanese table lists the same ids with the same placeholders, so a change here needs its
// match there: %s in 58 and 70, %d in 67, and %1, %2 and %3 in 75. The failure reasons, such as
// 73, begin in lower case and have no full stop, which fits them after the "Failed: " of 70. Text
// 71 needs its leading space.
constexpr TavLangString kStrings[] = {
    {52, u"Date"},
    {53, u"Progress"},
    {54, u"Status"},
    {55, u"Select the folder to recover."},
    {56, u"A network folder cannot be recovered. Select a folder on a local drive."},
    {57, u"The folder does not exist. Select another folder."},
    {58, u"This program is started by %s. It cannot be started on its own."},
    {59, u"Waiting"},
    {60, u"Merging the index database"},
    {61, u"Completed"},
    {63, u"Cancelled"},
    {64, u"Start"},
    {65, u"Cancel"},
    {66, u"the camera folders could not be read"},
    {67, u"Reading the recordings of camera %d"},
    {68, u"the recording files could not be read"},
    {70, u"Failed: %s"},
    {71, u" (interrupted last time)"},
    {72, u"the index database could not be created"},
    {73, u"the index could not be written"},
    {74, u"the index databases could not be merged"},
    {75,
     u"The folder path is too long. Choose a folder whose path has at most %1 single-byte "
     u"(%2 double-byte) characters.\n%3"},
    {77, u"Index Recovery"},
    {80, u"most recordings of a camera could not be read; none were deleted, see the log"},
    {728, u"Default save folder"},
};

// Found by dialog and control id, where kCaption (0) stands for the window title. "Start" and
// "Index Recovery" are also the texts 64 and 77 above; keep the wording alike.
constexpr TavLangDialogText kDialogTexts[] = {
    {lang::kRecoverDialogId, lang::kCaption, u"Index Recovery"},
    {lang::kRecoverDialogId, lang::kStartButton, u"Start"},
    {lang::kRecoverDialogId, lang::kDeleteUnregisteredCheck,
     u"Delete the recordings of cameras that are not registered"},
    {lang::kRecoverDialogId, lang::kAutoExitCheck, u"Close automatically when finished"},
    {lang::kRecoverDialogId, lang::kBrowseButton, u"Browse..."},
    {lang::kAboutDialogId, lang::kCaption, u"About Index Recovery"},
};

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it a const
// object would be private to its source and LanguageTable.cpp could not link to it.
const LanguageTableSource kLanguageTable{"enu", kStrings, kDialogTexts, true};
