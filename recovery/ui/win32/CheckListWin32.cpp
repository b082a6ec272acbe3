#include "recovery/ui/win32/CheckListWin32.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WideText.h"
#include "recovery/ui/ProgressCell.h"

namespace {

constexpr uint32_t kCheckBoxBitmapId = 129;
constexpr int kCheckImageSize = 16;
constexpr COLORREF kTransparent = RGB(255, 0, 255);  // magenta, the strip's background

struct Column {
  uint32_t headingId;
  int width;  // pixels at 96 DPI
  int format;
};
// Date, progress, status; the date is right-aligned.
constexpr Column kColumns[] = {{52, 100, LVCFMT_RIGHT}, {53, 200, LVCFMT_LEFT}, {54, 267, LVCFMT_LEFT}};

std::wstring Heading(uint32_t id) {
  return platform::win32::Widen(platform::Utf16ToUtf8(platform::LoadResourceString(id)));
}

// Bitmap 129 as an image list of 16-pixel images with magenta transparent;
// null when the library lacks the bitmap.
HIMAGELIST MakeCheckImages(const platform::LanguageLibrary* library) {
  platform::LangImage strip;
  if (library == nullptr || !library->FindBitmap(kCheckBoxBitmapId, strip)) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = strip.width;
  // A negative height makes the bitmap top-down, so its first row in memory is the top one.
  info.bmiHeader.biHeight = -strip.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  auto* pixels = static_cast<uint8_t*>(bits);
  // A 32-bit bitmap stores blue, green, red and an unused byte, so red and blue change places: 10,
  // 20, 30, 255 becomes 30, 20, 10, 0. Rows of 4-byte pixels need no padding, which lets one
  // running index serve both buffers.
  for (size_t i = 0; i + 3 < strip.rgba.size(); i += 4) {
    pixels[i] = strip.rgba[i + 2];
    pixels[i + 1] = strip.rgba[i + 1];
    pixels[i + 2] = strip.rgba[i];
    pixels[i + 3] = 0;
  }
  // The image count follows from the strip's width: 48 pixels give 3 images.
  HIMAGELIST images = ImageList_Create(kCheckImageSize, kCheckImageSize, ILC_COLOR24 | ILC_MASK,
                                       strip.width / kCheckImageSize, 0);
  // The image list copies the pixels, so the bitmap can be deleted right after. Magenta pixels go
  // into the mask, which is why the alpha bytes could be dropped above.
  if (images != nullptr) ImageList_AddMasked(images, bitmap, kTransparent);
  DeleteObject(bitmap);
  return images;
}

// The rows' state images count from 1 (state 1 shows the list's image 0), so
// their list is the strip without its unused image 0: state 1 unchecked, 2
// checked, as the model numbers them.
HIMAGELIST MakeStateImages(HIMAGELIST strip) {
  HIMAGELIST images = strip != nullptr ? ImageList_Duplicate(strip) : nullptr;
  if (images != nullptr) ImageList_Remove(images, 0);
  return images;
}

RECT ToRect(const CellBox& box) { return RECT{box.left, box.top, box.right, box.bottom}; }
CellBox ToBox(const RECT& rect) { return CellBox{rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

CCheckListWin32::~CCheckListWin32() {
  // The model can outlive this object, so it must lose its pointer to it first.
  if (m_model != nullptr) m_model->SetObserver(nullptr);
  if (m_checkImages != nullptr) ImageList_Destroy(m_checkImages);
  if (m_stateImages != nullptr) ImageList_Destroy(m_stateImages);
}

void CCheckListWin32::Attach(HWND list, CCheckListModel& model, const platform::LanguageLibrary* library) {
  m_hList = list;
  m_model = &model;
  m_hHeader = ListView_GetHeader(list);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
    std::wstring heading = Heading(kColumns[c].headingId);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = kColumns[c].format;
    column.cx = MulDiv(kColumns[c].width, static_cast<int>(GetDpiForWindow(list)), 96);
    column.pszText = heading.data();
    ListView_InsertColumn(list, c, &column);
  }
  m_checkImages = MakeCheckImages(library);
  m_stateImages = MakeStateImages(m_checkImages);
  // Both lists stay ours: the list view must not free them.
  SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  if (m_stateImages != nullptr) ListView_SetImageList(list, m_stateImages, LVSIL_STATE);
  if (m_checkImages != nullptr) Header_SetImageList(m_hHeader, m_checkImages);
  model.SetObserver(this);
  model.InitHeaderCheckBox();
  OnRowsReset();
}

void CCheckListWin32::ShowRow(int row) {
  for (int c = 0; c < m_model->ColumnCount(); ++c) {
    std::wstring text = platform::win32::Widen(m_model->CellText(row, c));
    ListView_SetItemText(m_hList, row, c, text.data());
  }
  // The state image number sits in bits 12 to 15 of the item state, so image 2 is written as
  // 0x2000. The mask limits the change to those bits and leaves focus and selection alone.
  ListView_SetItemState(m_hList, row, INDEXTOSTATEIMAGEMASK(m_model->RowStateImage(row)),
                        LVIS_STATEIMAGEMASK);
}

void CCheckListWin32::OnRowsReset() {
  // Painting is off while the rows are rebuilt, so the list does not redraw for each one. What was
  // suppressed is not made up for by itself, so the list is invalidated after painting is on
  // again.
  SendMessageW(m_hList, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(m_hList);
  for (int row = 0; row < m_model->RowCount(); ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    // The row has to exist before ShowRow can set its texts, so it goes in empty. The cast is
    // needed because the field is not const; inserting only reads it.
    item.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertItem(m_hList, &item);
    ShowRow(row);
  }
  SendMessageW(m_hList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_hList, nullptr, TRUE);
}

void CCheckListWin32::OnRowChanged(int row) {
  // Skips a row the control does not hold, such as index 5 in a list of 5 rows.
  if (row < 0 || row >= ListView_GetItemCount(m_hList)) return;
  ShowRow(row);
}

void CCheckListWin32::OnHeaderChanged() {
  if (m_hHeader == nullptr || m_checkImages == nullptr) return;
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  // The current format is read first so that the heading's alignment and text flags survive the
  // write.
  Header_GetItem(m_hHeader, 0, &item);
  item.iImage = m_model->HeaderImage();
  item.fmt = (item.fmt & ~HDF_BITMAP_ON_RIGHT) | HDF_IMAGE;
  Header_SetItem(m_hHeader, 0, &item);
}

bool CCheckListWin32::OnNotify(const NMHDR& header, LRESULT& result) {
  result = 0;
  if (header.hwndFrom != m_hList) return false;
  switch (header.code) {
    case LVN_COLUMNCLICK:  // the header's click, passed on by the list view
      m_model->OnHeaderItemClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
      return true;
    case NM_CLICK: {
      LVHITTESTINFO hit{};
      hit.pt = reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction;
      // Only a hit on the check box toggles; a click elsewhere in the row just selects it. The hit
      // test gives -1 when the point is on no row.
      if (ListView_SubItemHitTest(m_hList, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0)
        m_model->ToggleRowByUser(hit.iItem);
      return true;
    }
    case LVN_KEYDOWN: {
      // The space key acts on the focused row, selected or not; -1 means that no row has the
      // focus.
      const int row = ListView_GetNextItem(m_hList, -1, LVNI_FOCUSED);
      if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_SPACE && row >= 0)
        m_model->ToggleRowByUser(row);
      return true;
    }
    case NM_CUSTOMDRAW:
      result = OnCustomDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
      return true;
    default: return false;
  }
}

LRESULT CCheckListWin32::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    // The two answers share one value in Win32 but ask for different things.
    case CDDS_PREPAINT:  // NOLINT(bugprone-branch-clone)
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_SUBITEM | CDDS_ITEMPREPAINT: {
      const int row = static_cast<int>(draw.nmcd.dwItemSpec);
      const int column = draw.iSubItem;
      if (row >= m_model->RowCount() || column >= m_model->ColumnCount() ||
          !IsProgressCellText(m_model->CellText(row, column)))
        return CDRF_DODEFAULT;
      DrawProgressCell(draw.nmcd.hdc, row, column);
      return CDRF_SKIPDEFAULT;
    }
    default: return CDRF_DODEFAULT;
  }
}

// A progress cell: an outline, the filled part up to the
// split point and the percentage centred on it, inverted over the fill.
void CCheckListWin32::DrawProgressCell(HDC dc, int row, int column) {
  // These messages take their request in the rectangle itself: left says which part is wanted and,
  // for a subitem, top holds the column.
  RECT item{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(m_hList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  RECT subItem{LVIR_BOUNDS, column, 0, 0};
  SendMessageW(m_hList, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&subItem));
  // The bounds of column 0 cover the whole row, so the left edge of column 1 is fetched to tell
  // where column 0 ends. With a single column the row's right edge serves instead.
  RECT first{LVIR_BOUNDS, 1, 0, 0};
  SendMessageW(m_hList, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&first));
  const int columns = m_model->ColumnCount();
  const CellBox cell =
      CellRectForColumn(column, columns, ToBox(item), ToBox(subItem), columns > 1 ? first.left : item.right);
  const std::string text = m_model->CellText(row, column);
  const ProgressCellLayout layout = LayoutProgressCell(cell, text);

  RECT cellRect = ToRect(cell);
  FillRect(dc, &cellRect, GetSysColorBrush(COLOR_WINDOW));
  RECT outline = ToRect(layout.outline);
  FrameRect(dc, &outline, GetSysColorBrush(COLOR_WINDOWTEXT));
  const RECT bar = ToRect(layout.bar);
  // Keeps both parts inside the bar: with a bar from 10 to 110, a split of 130 becomes 110 and the
  // rest is empty.
  const LONG split = std::clamp<LONG>(layout.split, bar.left, bar.right);
  RECT filled{bar.left, bar.top, split, bar.bottom};
  RECT rest{split, bar.top, bar.right, bar.bottom};
  FillRect(dc, &filled, GetSysColorBrush(COLOR_HIGHLIGHT));
  FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));

  std::wstring wide = platform::win32::Widen(text);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hList, WM_GETFONT, 0, 0)));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // Both passes centre the text in the whole bar and differ only in clip and colour, so a digit
  // that crosses the split changes colour partway through.
  RECT textRect = bar;
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  // White over the fill, the window's text colour over the rest.
  HRGN clip = CreateRectRgnIndirect(&filled);
  SelectClipRgn(dc, clip);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, format);
  SetRectRgn(clip, rest.left, rest.top, rest.right, rest.bottom);
  // The device context keeps a copy of the region, so the changed region must be selected again.
  SelectClipRgn(dc, clip);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, format);
  // The list view goes on using this device context, and a clip left behind would cut off what it
  // draws next.
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}
