// The query commands and member matching. Each takes the working command
// record (ctx->work) and answers an engine code, leaving its result in
// returnCount, zInfo or lpszReturnString.
#ifndef UNZIP_QUERY_H
#define UNZIP_QUERY_H

#include "unzip_context.h"

// UNZIP_MEMBERCOUNT: returnCount = members (8.3-named ones only with
// UNZIP_OPT_SKIPLONG); running member index back to 0.
int UnzipMemberCount(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// UNZIP_MATCHCOUNT: returnCount = members matching lpszFilespec.
int UnzipMatchCount(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// UNZIP_NEXTMEMBERINFO: fills zInfo with the next member; UNZIP_ERR_EOF at the end.
int UnzipNextMemberInfo(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// UNZIP_MEMBERINFOBYINDEX: fills zInfo with member `index`.
int UnzipMemberInfoByIndex(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// UNZIP_COMMENTLENGTH: returnCount = the archive comment's length.
int UnzipCommentLength(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// UNZIP_COMMENTTEXT: copies the comment into lpszReturnString, whose
// capacity (NUL included) is returnCount on entry; returnCount = bytes copied.
int UnzipCommentText(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);
// Leaves the next member that matches lpszFilespec (and the freshen and
// update rules) in zInfo and answers 0; UNZIP_ERR_EOF when none is left.
// Used by match count, by code 4 and by extraction's member loop.
int UnzipNextMatch(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd);

// Fills the 310-byte item record from the current entry.
void UnzipFillZInfo(const UnzipContext *ctx, UNZIPZINFO *info, uint32_t memberIndex,
                    int shortNames, int markLongName);

#endif
