// Stand-in for the extraction commands until item extraction joins the
// engine; the extraction side replaces this file with its own
// UnzipRunExtraction.
#include "unzip_context.h"
#include "unzip_message.h"

int UnzipRunExtraction(UnzipContext *ctx, UNZIPCMDSTRUCT *) {
    return UnzipReportError(ctx, UNZIP_ERR_NOFILES, UNZIP_MSG_EXTRACT_PROBLEM);
}
