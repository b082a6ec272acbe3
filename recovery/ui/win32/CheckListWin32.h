#pragma once
// The day list on Windows: a list view in report mode that shows a
// CCheckListModel. The rows' check boxes and the header's are state images
// from bitmap 129 of the language library (image 1 unchecked, 2 checked, on
// magenta); a progress cell (text ending in "%") is drawn as a bar. Clicks on
// a check box, the space key and clicks on the header go back to the model.
#include <windows.h>

#include <commctrl.h>

#include "platform/LanguageLibrary.h"
#include "recovery/ui/CheckListModel.h"

class CCheckListWin32 : public CCheckListModel::Observer {
 public:
  CCheckListWin32() = default;
  ~CCheckListWin32() override;
  CCheckListWin32(const CCheckListWin32&) = delete;
  CCheckListWin32& operator=(const CCheckListWin32&) = delete;

  // Takes over list view `list` of a dialog: columns with the headings of
  // strings 52, 53 and 54, the check-box images, and the model's rows.
  void Attach(HWND list, CCheckListModel& model, const platform::LanguageLibrary* library);
  HWND Handle() const { return m_hList; }

  // A notification the dialog received (WM_NOTIFY); true when it was the
  // list's (the list view passes its header's clicks on as its own), with
  // the dialog procedure's result in `result`.
  bool OnNotify(const NMHDR& header, LRESULT& result);

  // CCheckListModel::Observer
  void OnRowsReset() override;
  void OnRowChanged(int row) override;
  void OnHeaderChanged() override;

 private:
  void ShowRow(int row);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
  void DrawProgressCell(HDC dc, int row, int column);

  HWND m_hList = nullptr;
  HWND m_hHeader = nullptr;
  CCheckListModel* m_model = nullptr;
  HIMAGELIST m_checkImages = nullptr;  // bitmap 129 whole: the header's images
  HIMAGELIST m_stateImages = nullptr;  // without image 0: the rows' state images
};
