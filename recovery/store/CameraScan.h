#pragma once
// The recording files of one camera on one day, hour by hour, with the
// extended files of each hour united into their base files first.
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/store/MassDeletionGuard.h"

class CFileDisposal;
class CRecoverLog;

// Lists the recording files of camera `cam` on `day` below the save folder
// `folder` into `arCNT` (rec_id, cam_id, hour, minute). 0, or -1 (logged)
// when the camera folder or one of its hour folders cannot be listed. Only
// regular files are recordings, and links to folders are not followed.
int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log);
// The same, where the files the scan gives up (unreadable extended or base
// files, the smaller file of a unite that cannot be done) leave through
// `disposal`.
int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log, const CFileDisposal& disposal);
// The same for a run with a mass-deletion guard (`held` not null): an
// extended or base file found unreadable stays in place, logged ({3003}), in
// `held`, in the order found, and a unite that needs an unreadable base
// waits in the base's entry. Held extended files and waiting ones are not
// listed in `arCNT`; held base files are.
int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log, const CFileDisposal& disposal, std::vector<HeldFile>* held);

// Once the held base file `base` has left the store (or failed to), does the
// unites that waited on it, as the scan would have done then.
void FinishWaitingUnites(const std::string& folder, int day, int cam, const HeldFile& base, CRecoverLog& log,
                         const CFileDisposal& disposal);
