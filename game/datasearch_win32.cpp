// The directory search of the data scans on Windows: the runtime's
// _findfirst and _findnext over "folder\pattern".
#include <io.h>

#include "gamedata.h"

void DataFindFiles(const RwChar *folder, const RwChar *pattern, DataFileVisitor visit, void *context) {
    RwChar wildcard[260];
    RwChar withSeparator[260];
    if (!UtilJoin(withSeparator, sizeof withSeparator, folder, "\\")) return;
    if (!UtilJoin(wildcard, sizeof wildcard, withSeparator, pattern)) return;
    struct _finddata_t found;
    intptr_t search = _findfirst(wildcard, &found);
    if (search == -1) return;
    do {
        if ((found.attrib & _A_SUBDIR) == 0) visit(found.name, context);
    } while (_findnext(search, &found) == 0);
    _findclose(search);
}
