// The setup program's background window for a script made by a test or a
// benchmark program, shared by setup-bgshot and gif-bench.
#pragma once

#include <windows.h>

#include "setup_builder.h"

// Builds the script of `draft` as a full-screen popup, parses it into
// gSetup.script and makes the background window as the setup program does.
// Returns the window, or nullptr after printing why (the script refused, or
// the window not made and its error).
HWND showDraftBackground(SetupScriptDraft draft);
