// The setup program's side of the wizard: the page texts and what the
// pages ask of the install.
#pragma once

#include <windows.h>

// Builds the texts of the enabled pages: block 5's items, else the RTF
// template for page 0 and the GENERAL template for page 3. false when a
// template the pages need is missing.
bool SetupPreparePages();

// Shows the wizard over background and runs its message loop until the
// sheet has ended; the sheet and the background window are then gone.
// pageFont (NULL: none) is the script's page font, dialogFont the caption
// strip's otherwise. false when no page is enabled (the run is then silent).
bool SetupRunWizard(HWND background, HFONT pageFont, HFONT dialogFont);
