/*
 * The Win32 main window. It sets up the report list, its columns and its image list at the
 * window's DPI. Each button click, list double-click, drop and close becomes one call into the
 * core window commands or the walker, followed by a label update. sink_ is attached to the window
 * in OnInitDialog, walker_ writes its rows through sink_, and state_ holds the folders the labels
 * show. On a DPI change, the column widths and images are rescaled and dpi_ keeps the new DPI as
 * the base for the next change.
 */
#include "ui/win32/brindle_dlg.h"

#include <iterator>
#include <utility>

#include "core/window_commands.h"
#include "ui/resource.h"
#include "ui/win32/about_dlg.h"
#include "ui/win32/dpi.h"

namespace brindle::win32 {
namespace {

// The running program's own module, from which the icons are loaded.
HINSTANCE programInstance() {
    return GetModuleHandleA(nullptr);
}

// MAKEINTRESOURCE carries a numeric id in a pointer-typed argument; the id is cut to a WORD, as
// that macro requires.
LPCSTR resourceId(int id) {
    return MAKEINTRESOURCEA(static_cast<WORD>(id));
}

// The columns' widths and the images' side at 96 DPI.
constexpr int kColumnWidths[] = {150, 400};
constexpr int kImageSide = 16;

void insertColumn(HWND list, int index, const char* text, int width) {
    // LVCOLUMNA takes a non-const char*, so the text is copied into a writable buffer that lives
    // until the message returns.
    std::string copy = text;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = copy.data();
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

}  // namespace

CBrindleDlg::CBrindleDlg(Platform& platform, FrontEndState& state, const Texts& texts,
                         std::string programFolder, Prompts& prompts, HWND parent)
    : CDialogBase(IDD_BRINDLE_DIALOG, parent),
      platform_(platform),
      state_(state),
      texts_(texts),
      programFolder_(std::move(programFolder)),
      prompts_(prompts),
      sink_(prompts),
      walker_(platform, state, sink_, texts) {
    // The list-view window class has to be registered for the template's list control to be
    // created.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    m_hIcon = LoadIconA(programInstance(), resourceId(IDR_MAINFRAME));
}

BOOL CBrindleDlg::OnInitDialog() {
    HWND list = GetDlgItem(IDC_PRODUCED_LIST);
    // The sink gets the window handle before any batch can start writing rows through it.
    sink_.attach(m_hWnd);

    SetDlgItemTextA(m_hWnd, IDC_SOURCE_LABEL, sourceLabelText(state_, texts_).c_str());
    SetDlgItemTextA(m_hWnd, IDC_OUTPUT_LABEL,
                    outputLabelText(state_, texts_, OutputLabel::AtOpening).c_str());

    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // dpi_ becomes the base that followDpi later scales column widths from.
    dpi_ = dpiOf(m_hWnd);
    setImageList(dpi_);

    const LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
    // Only the view-type bits are replaced, so the template's other list styles stay as they are.
    if ((style & LVS_TYPEMASK) != LVS_REPORT) {
        SetWindowLongPtrA(list, GWL_STYLE,
                          (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_REPORT);
    }
    const LPARAM extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
    // Passing the same value as the mask means only these two extended styles change.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(extended), extended);

    // The column widths are given at 96 DPI and scaled to the window's DPI here.
    insertColumn(list, 0, texts_.columnSource, scaledToDpi(kColumnWidths[0], dpi_));
    insertColumn(list, 1, texts_.columnFolder, scaledToDpi(kColumnWidths[1], dpi_));
    // A folder or an archive dropped on the window becomes the source.
    DragAcceptFiles(m_hWnd, TRUE);
    return TRUE;
}

bool CBrindleDlg::OnCommand(int id, int code, HWND) {
    // Anything but a button click returns false, which leaves it to the default handling.
    if (code != BN_CLICKED) return false;
    switch (id) {
        // Most commands move focus to the list first. The output-folder command does this inside
        // chooseOutputFolder, and Associate and About leave focus where it is.
        case IDC_VIEW_DEFAULT_OUTPUT:
            focusList();
            openDefaultOutputFolder(platform_, state_);
            return true;
        case IDC_VIEWER_SETTINGS:
            focusList();
            chooseViewer();
            return true;
        case IDC_ASSOCIATE:
            startRegistrar(platform_, programFolder_);
            return true;
        case IDC_SOURCE_FOLDER:
            focusList();
            chooseSourceFolder();
            return true;
        case IDC_OUTPUT_FOLDER:
            chooseOutputFolder();
            return true;
        case IDC_VIEW_OUTPUT:
            focusList();
            openOutputFolder(platform_, state_);
            return true;
        case IDC_START_BATCH:
            focusList();
            startOrStop();
            return true;
        case IDC_ABOUT:
            showAbout();
            return true;
        default:
            return false;
    }
}

bool CBrindleDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    // NM_DBLCLK is a negative constant, so it is cast to match the unsigned code field.
    if (header.idFrom != IDC_PRODUCED_LIST || header.code != static_cast<UINT>(NM_DBLCLK)) {
        return false;
    }
    // The row last selected, not necessarily the one under the pointer. A stale or missing mark
    // opens nothing.
    const auto mark =
        static_cast<int>(SendMessageA(GetDlgItem(IDC_PRODUCED_LIST), LVM_GETSELECTIONMARK, 0, 0));
    // openOrExplainRow returns a reason only when the row cannot be opened; that reason is shown
    // as a warning.
    if (const std::optional<std::string> reason = openOrExplainRow(platform_, state_, mark)) {
        prompts_.warn(m_hWnd, reason->c_str(), texts_.systemNotice);
    }
    // Setting result to 0 and returning true marks the notification as handled.
    result = 0;
    return true;
}

bool CBrindleDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_CLOSE:
            // The only way this window ends; the default handling follows.
            walker_.stop();
            CDialogBase::OnOK();
            return false;
        case WM_PAINT:
            // Only a minimised window paints its icon here; otherwise painting goes to the default
            // handling.
            if (!IsIconic(m_hWnd)) return false;
            paintIcon();
            result = TRUE;
            return true;
        case WM_QUERYDRAGICON:
            // This is the image the system shows while the minimised window is dragged.
            result = reinterpret_cast<INT_PTR>(m_hIcon);
            return true;
        case WM_RBUTTONDOWN:
            showAbout();
            // Returning false once the About box closes lets the default handling see the click
            // too.
            return false;
        case WM_DROPFILES:
            dropSource(reinterpret_cast<HDROP>(wParam));
            result = 0;
            return true;
        case WM_DPICHANGED:
            followDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            // The dialog manager then scales the controls and their font (per-monitor v2).
            return false;
        default:
            return false;
    }
}

void CBrindleDlg::setImageList(UINT dpi) {
    // The 16-pixel image side is scaled to the DPI, so both icons are loaded at that size.
    const int side = scaledToDpi(kImageSide, dpi);
    // The row image, then the failure mark (kRowImage, kFailedImage), each drawn from the icon
    // image nearest in size.
    HIMAGELIST images = ImageList_Create(side, side, ILC_MASK | ILC_COLOR32, 4, 0);
    if (images == nullptr) return;
    // The order of the loop sets the image indices: the main icon first, then the failure mark.
    for (const int icon : {IDR_MAINFRAME, IDI_FAILED}) {
        if (auto image = static_cast<HICON>(
                LoadImageA(programInstance(), resourceId(icon), IMAGE_ICON, side, side, 0))) {
            ImageList_AddIcon(images, image);
            // ImageList_AddIcon copies the image, so the loaded icon is destroyed straight away.
            DestroyIcon(image);
        }
    }
    // The list gives back the list it had, which is no longer anyone's.
    const auto old =
        reinterpret_cast<HIMAGELIST>(SendMessageA(GetDlgItem(IDC_PRODUCED_LIST), LVM_SETIMAGELIST,
                                                  LVSIL_SMALL, reinterpret_cast<LPARAM>(images)));
    if (old != nullptr) ImageList_Destroy(old);
    // imageList_ keeps the list now in use.
    imageList_ = images;
}

void CBrindleDlg::followDpi(UINT dpi, const RECT& suggested) {
    // A zero DPI is ignored; passed to MulDiv, it would shrink every column to zero width.
    if (dpi == 0) return;
    // The window takes the rectangle the system suggests for the new DPI.
    SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Widths the user has dragged keep their share.
    HWND list = GetDlgItem(IDC_PRODUCED_LIST);
    for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column) {
        const auto width = static_cast<int>(
            SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        // Each width is scaled from the old DPI to the new one. For example, 150 pixels at 96 DPI
        // becomes MulDiv(150, 144, 96) = 225 at 144 DPI.
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     MAKELPARAM(MulDiv(width, static_cast<int>(dpi), static_cast<int>(dpi_)), 0));
    }
    setImageList(dpi);
    // dpi_ is updated only after the widths are scaled, because the old value is their divisor.
    dpi_ = dpi;
}

void CBrindleDlg::focusList() {
    SetFocus(GetDlgItem(IDC_PRODUCED_LIST));
}

void CBrindleDlg::chooseViewer() {
    const std::optional<std::string> chosen =
        prompts_.chooseFile(m_hWnd, texts_.viewerChooserTitle, texts_.viewerFilter);
    if (chosen) applyViewerChoice(platform_, state_, *chosen);
}

void CBrindleDlg::chooseSourceFolder() {
    // The chooser opens at the current source. On a cancel the source stays as it was, but the
    // label is still refreshed.
    state_.browseStartPath = state_.sourceFolder;
    if (const std::optional<std::string> chosen = prompts_.chooseSource(
            m_hWnd, texts_.sourceChooserTitle, texts_.chooserRoot, state_.browseStartPath,
            [this](const std::string& path) { return isSourceChoice(platform_, path); })) {
        state_.sourceFolder = *chosen;
    }
    SetDlgItemTextA(m_hWnd, IDC_SOURCE_LABEL, sourceLabelText(state_, texts_).c_str());
}

void CBrindleDlg::dropSource(HDROP drop) {
    // The first of what was dropped.
    const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    // The first call gives the length without the terminator, so the buffer is one byte longer and
    // is then cut to the count actually copied. For example, a 12-character path uses a 13-byte
    // buffer that is resized to 12.
    std::string path(length + 1, '\0');
    path.resize(DragQueryFileA(drop, 0, path.data(), length + 1));
    // DragFinish releases the drop handle before the early return below, so the handle is released
    // even when the drop is ignored.
    DragFinish(drop);
    // While a batch runs its source stays, as the disabled 1006 keeps it.
    if (walker_.running() || !applySourceChoice(platform_, state_, path)) return;
    SetDlgItemTextA(m_hWnd, IDC_SOURCE_LABEL, sourceLabelText(state_, texts_).c_str());
}

void CBrindleDlg::chooseOutputFolder() {
    // The chooser opens at the current output folder.
    state_.browseStartPath = state_.outputFolder;
    focusList();
    const std::optional<std::string> chosen = prompts_.chooseFolder(
        m_hWnd, texts_.outputChooserTitle, texts_.chooserRoot, state_.browseStartPath);
    if (!chosen) return;
    // A refused choice shows a warning and leaves the label unchanged; only Changed reaches the
    // label update.
    switch (applyOutputChoice(platform_, state_, *chosen)) {
        case OutputChoice::RootRefused:
            prompts_.warn(m_hWnd, texts_.rootRefused, texts_.warning);
            return;
        case OutputChoice::TooLongRefused:
            prompts_.warn(m_hWnd, texts_.outputTooLong, texts_.warning);
            return;
        case OutputChoice::Changed:
            break;
    }
    SetDlgItemTextA(m_hWnd, IDC_OUTPUT_LABEL,
                    outputLabelText(state_, texts_, OutputLabel::AfterChange).c_str());
}

void CBrindleDlg::startOrStop() {
    // The buffer holds the limit plus a terminator, and GetWindowTextA truncates longer captions
    // to fit.
    char caption[kStartCommandTextLimit + 1] = {};
    const int length =
        GetWindowTextA(GetDlgItem(IDC_START_BATCH), caption, static_cast<int>(sizeof caption));
    // A zero or failed read gives an empty caption to startOrStopBatch, which receives the
    // button's current caption.
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    startOrStopBatch(walker_, texts_, std::string_view(caption, size));
}

void CBrindleDlg::showAbout() {
    CAbout about(texts_, prompts_, m_hWnd);
    // DoModal returns only once the About box closes.
    about.DoModal();
}

void CBrindleDlg::paintIcon() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    // The icon's background is erased before the icon is drawn.
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The icon is centred in the client area. For example, a client 100 pixels wide and an icon 32
    // pixels wide give x = (100 - 32 + 1) / 2 = 34.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
}

}  // namespace brindle::win32
