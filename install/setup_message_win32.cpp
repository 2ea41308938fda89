// Messages of the script: message boxes, and the message dialog for the
// messages that show a path or ask a restart.
#include <windows.h>

#include "setup_message_res.h"
#include "setup_win32.h"

// Puts a numbered message of the script to the user and returns the answer. SetupMessage hands a
// copy of its argument to SetupMessageEdit, which settles out-of-range and silenced numbers
// itself, then defers to this hook when it is set, and otherwise opens a plain message box or the
// dialog, as the message's kind says. A DialogState on the stack of SetupMessageEdit carries text
// and button slots into dialogProc, and end carries the edited path and the restart choice back
// out.
SetupMessageHook gSetupMessageHook = nullptr;

namespace {

// Valid only while the modal dialog runs. argument may be null, in which case the field is neither
// filled nor read back; a slot of 0 means that its button is hidden.
struct DialogState {
    int32_t number;
    std::string *argument;
    std::string text;
    uint32_t slots[4];
};

// Takes a single button bit, not a set. A result of 0 would reach the caller as Cancel, since
// SetupMessageEdit accepts only positive dialog results.
int answerOf(uint32_t button) {
    switch (button) {
    case kBtnOk: return kSetupAnswerOk;
    case kBtnYes: return kSetupAnswerYes;
    case kBtnYesToAll: return kSetupAnswerYesToAll;
    case kBtnNo: return kSetupAnswerNo;
    case kBtnCancel: return kSetupAnswerCancel;
    case kBtnIgnore: return kSetupAnswerIgnore;
    }
    return 0;
}

const char *labelOf(uint32_t button) {
    const SetupStrings &s = gSetup.script.strings;
    switch (button) {
    case kBtnOk: return s.buttonOk;
    case kBtnYes: return s.buttonYes;
    case kBtnYesToAll: return s.buttonYesToAll;
    case kBtnNo: return s.buttonNo;
    case kBtnCancel: return s.buttonCancel;
    case kBtnIgnore: return s.buttonIgnore;
    }
    return "";
}

// Centred on the screen, the left edge on a multiple of 8 pixels.
void centre(HWND dlg) {
    RECT r;
    GetWindowRect(dlg, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // Clearing the low three bits rounds down: a 391 pixel wide dialog on a 1024 pixel screen
    // gives 316, which becomes 312.
    x &= ~7;
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls are read before EndDialog, while they still exist. The field is copied back on
// every answer, Cancel included, so callers must look at the answer before they use the argument.
void end(HWND dlg, DialogState *st, int answer) {
    const SetupMessageKind &kind = SetupMessageKindOf(st->number);
    if (kind.editable && st->argument != nullptr) {
        char buf[kSetupPathWidth + 1];
        GetDlgItemTextA(dlg, IDC_MSG_FIELD, buf, sizeof buf);
        *st->argument = buf;
    }
    if (kind.radios) gSetup.restartNow = IsDlgButtonChecked(dlg, IDC_MSG_RADIO_NOW) == BST_CHECKED;
    EndDialog(dlg, answer);
}

INT_PTR CALLBACK dialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until WM_INITDIALOG has stored the pointer; earlier messages such as WM_SETFONT fall
    // through to the default handling.
    DialogState *st = reinterpret_cast<DialogState *>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        st = reinterpret_cast<DialogState *>(lp);
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        const SetupMessageKind &kind = SetupMessageKindOf(st->number);
        SetWindowTextA(dlg, gSetup.script.strings.caption[st->number]);
        SetDlgItemTextA(dlg, IDC_MSG_TEXT, st->text.c_str());
        for (int i = 0; i < 4; ++i) {
            // The four slot ids are consecutive, so id and index convert by simple arithmetic:
            // 1012 is slots[2]. WM_COMMAND relies on the same numbering.
            HWND b = GetDlgItem(dlg, IDC_MSG_SLOT1 + i);
            SetWindowTextA(b, labelOf(st->slots[i]));
            ShowWindow(b, st->slots[i] != 0 ? SW_SHOW : SW_HIDE);
        }
        HWND field = GetDlgItem(dlg, IDC_MSG_FIELD);
        ShowWindow(field, kind.field ? SW_SHOW : SW_HIDE);
        SendMessageA(field, EM_SETREADONLY, kind.editable ? FALSE : TRUE, 0);
        if (kind.field && st->argument != nullptr) SetWindowTextA(field, st->argument->c_str());
        SetDlgItemTextA(dlg, IDC_MSG_BROWSE, gSetup.script.strings.buttonBrowse);
        ShowWindow(GetDlgItem(dlg, IDC_MSG_BROWSE), SW_HIDE);
        for (int id : {IDC_MSG_RADIO_NOW, IDC_MSG_RADIO_LATER}) ShowWindow(GetDlgItem(dlg, id), kind.radios ? SW_SHOW : SW_HIDE);
        if (kind.radios) {
            SetDlgItemTextA(dlg, IDC_MSG_RADIO_NOW, gSetup.script.strings.restartNow);
            SetDlgItemTextA(dlg, IDC_MSG_RADIO_LATER, gSetup.script.strings.restartLater);
            CheckRadioButton(dlg, IDC_MSG_RADIO_NOW, IDC_MSG_RADIO_LATER, IDC_MSG_RADIO_NOW);
        }
        // The font change resizes the dialog, so it has to come before centre, which works from
        // the final size.
        if (gSetup.messageFont != nullptr) SetupApplyFont(dlg, gSetup.messageFont);
        centre(dlg);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (id >= IDC_MSG_SLOT1 && id <= IDC_MSG_SLOT4 && st->slots[id - IDC_MSG_SLOT1] != 0) {
            end(dlg, st, answerOf(st->slots[id - IDC_MSG_SLOT1]));
            return TRUE;
        }
        if (id == IDCANCEL) {
            // Escape and the close box answer Cancel when the set has it.
            const SetupMessageKind &kind = SetupMessageKindOf(st->number);
            // With a set such as Yes and No neither branch applies, and the dialog stays open
            // until a button is chosen.
            if ((kind.buttons & kBtnCancel) != 0) end(dlg, st, kSetupAnswerCancel);
            else if (kind.buttons == kBtnOk) end(dlg, st, kSetupAnswerOk);
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

}  // namespace

int SetupMessageEdit(int32_t number, std::string *argument, const char *textArgument) {
    const SetupStrings &s = gSetup.script.strings;
    if (number < 0 || number >= kSetupMessageCount) return kSetupAnswerOk;
    if (SetupMessageSilent(number, s.caption[number])) return kSetupAnswerOk;
    if (textArgument == nullptr && argument != nullptr) textArgument = argument->c_str();
    if (gSetupMessageHook != nullptr) return gSetupMessageHook(number, textArgument, argument);
    const SetupMessageKind &kind = SetupMessageKindOf(number);
    // Without an argument the script's text is shown as it stands and does not go through
    // SetupFormatMessage.
    std::string text = textArgument != nullptr ? SetupFormatMessage(s.text[number], textArgument) : s.text[number];
    if (!kind.dialog) {
        // Any set other than the two tested below gets a box with OK alone.
        UINT type = MB_OK;
        if (kind.buttons == (kBtnOk | kBtnCancel)) type = MB_OKCANCEL;
        else if (kind.buttons == (kBtnYes | kBtnNo)) type = MB_YESNO;
        return MessageBoxA(gSetup.owner, text.c_str(), s.caption[number], type);
    }
    DialogState st{number, argument, text, {}};
    SetupButtonSlots(kind.buttons, st.slots);
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP_MESSAGE), gSetup.owner,
                                dialogProc, reinterpret_cast<LPARAM>(&st));
    // DialogBoxParamA returns 0 or -1 when the dialog cannot be created, and both count as Cancel.
    return r > 0 ? static_cast<int>(r) : kSetupAnswerCancel;
}

int SetupMessage(int32_t number, const char *argument) {
    if (argument == nullptr) return SetupMessageEdit(number, nullptr);
    // The copy takes whatever the user edits, so the caller's string stays unchanged.
    std::string arg = argument;
    return SetupMessageEdit(number, &arg);
}
