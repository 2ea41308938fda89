// Resource numbers of the message dialog.
#pragma once

#define IDD_SETUP_MESSAGE 106
#define IDC_MSG_TEXT 1001
#define IDC_MSG_FIELD 1002
#define IDC_MSG_RADIO_NOW 1003
#define IDC_MSG_RADIO_LATER 1004
#define IDC_MSG_SLOT1 1010
#define IDC_MSG_SLOT2 1011
#define IDC_MSG_SLOT3 1012
#define IDC_MSG_SLOT4 1013
#define IDC_MSG_BROWSE 1014
