// Deployment settings of the packager: where the game's pages live.
#pragma once

// Stored as `WebRoot`; the "%d" stays in the text, the game fills it in
// with a page id when it opens the address.
#define PKG_WEB_ROOT "http://www.gandrovia.com/?page_id=%d"

// The publisher's web site as message 0049 names it.
#define PKG_WEB_SITE_NAME "www.gandrovia.com"
