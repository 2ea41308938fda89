// Deployment settings of the hi-score submission: the addresses used when
// the registry holds no HS_BASE or HS_TP of its own.
#pragma once

#define HISCORE_DEFAULT_BASE "http://hiscores.gandrovia.com/cgi-bin/Gandrovia/hiscores/grabData.pl?"
#define HISCORE_DEFAULT_TP "http://www.gandrovia.com/hiscores"
