/*
 * Turns a line-based description into the bytes of a setup script. The parser fills a draft with
 * record bytes, blocks, pool texts, lists and keep patterns, and stops at the first line it can't
 * use. The build functions then work on their own copy of the draft: they derive counts and sizes
 * from the lists, apply the keep patterns and write blocks, record and pool in that sequence.
 * Parsing has to be complete before building, since those derived values overwrite what the record
 * held. One list of pool names serves both the pool writer and the help text.
 */
#include "setup_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The least significant byte goes first whatever the machine's byte order: 0x0102 is appended as
// 02 01 00 00.
void put32(std::vector<uint8_t> *out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The text is chosen by the name's prefix: "text5" gives "Message 5: %s" and "button.ok" gives
// "ok". A name that matches nothing, such as "files" or "title1", gets an empty text, which still
// takes its place in the pool.
std::string defaultText(const std::string &name) {
    if (name == "product") return "Kelzamar";
    if (name.rfind("caption", 0) == 0) return "Setup";
    if (name.rfind("text", 0) == 0) return "Message " + name.substr(4) + ": %s";
    if (name == "restartnow") return "Restart now";
    if (name == "restartlater") return "Restart later";
    if (name.rfind("button.", 0) == 0) return name.substr(7);
    return "";
}

// Text with the escapes {cr}, {lf}, {tab} and {xNN}; backslashes are
// plain characters, as in the Windows paths the descriptions are full of.
std::string unescape(const std::string &t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t.compare(i, 4, "{cr}") == 0) {
            out += '\r';
            // The loop's own step covers the last character, so i moves by one less than the
            // escape's length.
            i += 3;
        } else if (t.compare(i, 4, "{lf}") == 0) {
            out += '\n';
            i += 3;
        } else if (t.compare(i, 5, "{tab}") == 0) {
            out += '\t';
            i += 4;
        } else if (t.compare(i, 2, "{x") == 0 && i + 4 < t.size() && t[i + 4] == '}') {
            // "{x41}" becomes "A". Characters that are not hex digits are not refused: strtoul
            // stops at them, so "{xZZ}" gives a zero byte.
            out += static_cast<char>(strtoul(t.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 4;
        } else {
            // An unknown or unfinished escape is copied as it stands, brace included.
            out += t[i];
        }
    }
    return out;
}

// A source path against a keep pattern: '*' any run and '?' any one
// character within one path component, letters without regard to case.
bool keepMatches(const char *pattern, const char *name) {
    for (; *pattern != '\0'; ++pattern, ++name) {
        if (*pattern == '*') {
            // The rest of the pattern is tried at each position, the empty run first, by
            // recursion. The try comes before the stop test, so a star may also end right at a
            // backslash or at the end of the name: "a*" matches "a".
            for (;; ++name) {
                if (keepMatches(pattern + 1, name)) return true;
                if (*name == '\0' || *name == '\\') return false;
            }
        }
        // The casts matter because tolower is undefined for negative char values, which letters
        // beyond ASCII can have.
        const bool same = *pattern == '?' ? *name != '\\'
                                          : tolower((unsigned char)*pattern) == tolower((unsigned char)*name);
        // A '?' counts as the same even against the terminating NUL, so the end of the name needs
        // its own test; without it the loop would step past the NUL.
        if (*name == '\0' || !same) return false;
    }
    // The pattern is used up, so the name must be too: "data" does not match "data\x".
    return *name == '\0';
}

// The file list with per-file mode 2 on each entry whose source a keep
// pattern names; the fields before the mode are filled in as the list
// reads them when left out (no attributes).
std::string keepEntries(const std::string &list, const std::vector<std::string> &keep) {
    if (keep.empty()) return list;
    std::string out;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('|', at);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(at, end - at);
        // For the last entry this lands past the end of the list, which ends the loop.
        at = end + 1;
        const std::string source = entry.substr(0, entry.find(';'));
        bool kept = false;
        for (const std::string &k : keep) kept = kept || keepMatches(k.c_str(), source.c_str());
        // A lone "*" also matches an empty source, so the second test leaves empty entries
        // untouched.
        if (kept && !source.empty()) {
            std::vector<std::string> fields;
            for (size_t from = 0;;) {
                const size_t semi = entry.find(';', from);
                fields.push_back(entry.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
                if (semi == std::string::npos) break;
                from = semi + 1;
            }
            // The mode is the fifth field: "a.txt;C:\a.txt" becomes "a.txt;C:\a.txt;0;0;2". Fields
            // already present, including those after the fifth, keep their values.
            if (fields.size() < 5) fields.resize(5, "0");
            fields[4] = "2";
            entry.clear();
            for (size_t i = 0; i < fields.size(); ++i) entry += (i ? ";" : "") + fields[i];
        }
        // A separator is written only where the list had one, so a list with or without a final
        // '|' stays that way.
        out += entry + (end < list.size() ? "|" : "");
    }
    return out;
}

}  // namespace

// Stored low byte first. The range is not tested here: the caller keeps offset at 3236 or less, as
// the record has 3240 bytes.
void SetupScriptDraft::set32(uint32_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The whole width is cleared first so nothing of a longer earlier text remains. A text of width
// bytes or more is cut and gets no NUL; offset + width must stay within the record.
void SetupScriptDraft::setText(uint32_t offset, const std::string &t, uint32_t width) {
    memset(record + offset, 0, width);
    memcpy(record + offset, t.data(), t.size() < width ? t.size() : width);
}

const std::vector<std::string> &SetupPoolNames() {
    // Built on the first call and shared afterwards. The pool stores neither names nor offsets,
    // only texts one after the other, so an item is known by its position alone; adding or moving
    // a name shifts the items behind it.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"program", "launch", "files"};
        for (const char *group : {"title", "heading", "body"})
            for (int i = 1; i <= 7; ++i) n.push_back(group + std::to_string(i));
        for (const char *s : {"yes", "no", "product", "edition", "publisher", "fulltitle", "web", "notice"})
            n.push_back(s);
        for (const char *b : {"ok", "cancel", "ignore", "yes", "no", "browse", "yestoall", "network", "abort"})
            n.push_back(std::string("button.") + b);
        auto message = [&](int m) {
            n.push_back("caption" + std::to_string(m));
            n.push_back("text" + std::to_string(m));
        };
        // The messages are not in one run: the three folder texts stand between 13 and 14, and the
        // restart labels between 15 and 16.
        for (int m = 0; m <= 13; ++m) message(m);
        for (const char *s : {"foldercaption", "folderslabel", "driveslabel"}) n.push_back(s);
        message(14);
        message(15);
        n.push_back("restartnow");
        n.push_back("restartlater");
        for (int m = 16; m <= 19; ++m) message(m);
        return n;
    }();
    return names;
}

// The draft comes by value, so marking the file list here leaves the caller's list as it was and a
// second build starts from the same state.
std::vector<uint8_t> SetupBuildPool(SetupScriptDraft draft) {
    if (draft.pool.count("files")) draft.pool["files"] = keepEntries(draft.pool["files"], draft.keep);
    std::vector<uint8_t> out;
    // A text is ended by its NUL and has no length, so an empty one is a single zero byte.
    auto text = [&](const std::string &t) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    };
    auto item = [&](const std::string &name) {
        auto it = draft.pool.find(name);
        text(it != draft.pool.end() ? it->second : defaultText(name));
    };
    for (const std::string &n : SetupPoolNames()) item(n);
    // This item exists only when list 1 has entries, so a single programs shortcut adds two texts
    // to the pool.
    if (!draft.shortcuts[0].empty()) item("programsfolder");
    // Nothing marks where one list ends and the next begins; the counts that SetupBuildScript puts
    // into the record tell them apart.
    for (auto &list : draft.shortcuts)
        for (auto &s : list) text(s);
    item("selfregister");
    item("disks");
    for (auto &c : draft.cabinets) text(c);
    // Message 20 only when the description names it, as older scripts end
    // before it.
    if (draft.pool.count("caption20") || draft.pool.count("text20")) {
        // Naming either one writes both, the other with its default, so the pair stays complete.
        item("caption20");
        item("text20");
    }
    // The cut is held to the pool's size, as the unsigned subtraction would otherwise wrap round.
    // A cut of 1 drops the last NUL; an oversized one empties the pool.
    out.resize(out.size() - (draft.poolCut < out.size() ? draft.poolCut : out.size()));
    return out;
}

std::vector<uint8_t> SetupBuildScript(SetupScriptDraft draft) {
    // The five counts lie at 1784, 1788, 1792, 1796 and 1800. They are set after parsing, so they
    // replace whatever a u32 order put there.
    for (int l = 0; l < 5; ++l) draft.set32(1784 + 4 * l, static_cast<uint32_t>(draft.shortcuts[l].size()));
    draft.set32(2592, static_cast<uint32_t>(draft.cabinets.size()));
    bool pictures = false;
    for (auto &p : draft.pictures) pictures = pictures || !p.empty();
    // One picture is enough to rebuild block 4 (index 3) from all four; a picture not given gets
    // size 0 and adds no bytes. What a block order stored there is dropped.
    if (pictures) {
        draft.block[3].clear();
        for (uint32_t i = 0; i < 4; ++i) {
            draft.set32(4 * i, static_cast<uint32_t>(draft.pictures[i].size()));
            draft.block[3].insert(draft.block[3].end(), draft.pictures[i].begin(), draft.pictures[i].end());
        }
    }
    if (!draft.pageTexts.empty()) {
        draft.block[4].clear();
        for (auto &t : draft.pageTexts) {
            // Each page text is preceded by its length and has no NUL: "Hi" takes six bytes, 02 00
            // 00 00 and the two letters.
            put32(&draft.block[4], static_cast<uint32_t>(t.size()));
            draft.block[4].insert(draft.block[4].end(), t.begin(), t.end());
        }
    }
    std::vector<uint8_t> out;
    // All eight blocks are written, an empty one as four zero bytes, so the record starts at byte
    // 32 at the earliest.
    for (auto &b : draft.block) {
        put32(&out, static_cast<uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    out.insert(out.end(), draft.record, draft.record + sizeof draft.record);
    // The pool follows the record with no length of its own and runs to the end of the script.
    std::vector<uint8_t> pool = SetupBuildPool(draft);
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
}

// Orders, one a line ('#' starts a comment line; texts take the escapes
// above):
//   u32 OFFSET VALUE        text OFFSET TEXT       pool NAME TEXT
//   block N TEXT            blockfile N PATH       pagetext TEXT
//   shortcut LIST(1-5) TEXT cabinet NAME
//   picture N(1-4) PATH     (block 4's background BMP 1 and 2, picture 1
//                            and 2, read from PATH; sizes set to match)
//   folder PATH TARGET      (every file beneath PATH, in name order, added
//                            to the file list: its path below PATH is the
//                            source, TARGET\ that path the target)
//   keep PATTERN            (the file list's entries whose source matches
//                            keep what is already installed)
std::string SetupDraftHelp() {
    std::string help =
        "A setup description holds one order a line; '#' starts a comment line. Texts take the escapes\n"
        "{cr}, {lf}, {tab} and {xNN}; backslashes are plain characters.\n"
        "  u32 OFFSET VALUE        a u32 of the settings record (offsets as the record stores them)\n"
        "  text OFFSET TEXT        a text of the record, with its NUL\n"
        "  pool NAME TEXT          a text of the string pool (names below; a missing one gets a default)\n"
        "  block N TEXT            block N (1-8) of the script\n"
        "  blockfile N PATH        block N read from a file\n"
        "  picture N PATH          block 4's background BMP 1, 2, picture 1, 2 (N 1-4), sizes set to match\n"
        "  pagetext TEXT           the next page text of block 5\n"
        "  shortcut LIST TEXT      a shortcut entry of list 1-5 (programs, desktop, send-to, start menu,\n"
        "                          startup); the record's count follows\n"
        "  cabinet NAME            a cabinet name; the record's count follows\n"
        "  folder PATH TARGET      every file beneath PATH into the file list, each installed to\n"
        "                          TARGET\\ its path below PATH (TARGET may start with a folder macro)\n"
        "  keep PATTERN            file-list entries whose source matches ('*', '?' within a folder name)\n"
        "                          keep a file that is already installed (per-file mode 2)\n"
        "Pool names, in stored order:\n ";
    // The names come from the list the pool writer uses, so the help stays in step with the stored
    // order.
    for (const std::string &n : SetupPoolNames()) help += " " + n;
    return help + "\n  then programsfolder, selfregister, disks; after the cabinets caption20 and text20, written\n"
                  "  only when the description names one of them\n";
}

// On an error the orders before the bad line have already changed the draft, so the caller should
// not build from it.
std::string SetupParseDraft(const std::string &text, SetupScriptDraft *draft) {
    size_t at = 0;
    int lineNo = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so error texts give the line's
        // number in the description.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Single spaces split off the order and its first argument; the remainder is the value,
        // further spaces included. "pool title1 Hello all" gives "pool", "title1" and "Hello all".
        size_t sp = line.find(' ');
        std::string order = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
        size_t sp2 = rest.find(' ');
        std::string arg = rest.substr(0, sp2);
        std::string value = sp2 == std::string::npos ? "" : unescape(rest.substr(sp2 + 1));
        // Base 0 takes decimal, 0x hex and octal with a leading 0: "0x10" is 16 and "010" is 8. A
        // word that is no number reads as 0, which the orders counting from 1 refuse.
        uint32_t n = static_cast<uint32_t>(strtoul(arg.c_str(), nullptr, 0));
        if (order == "u32" && n + 4 <= 3240) {
            draft->set32(n, static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0)));
        } else if (order == "text" && n < 3240) {
            // The text and its NUL only, so a short field's neighbours stay.
            draft->setText(n, value, static_cast<uint32_t>(value.size() + 1 < 3240 - n ? value.size() + 1 : 3240 - n));
        } else if (order == "pool") {
            // A later order replaces an earlier one; for "files" that includes entries added by
            // folder orders before it.
            draft->pool[arg] = value;
        } else if ((order == "block" || order == "blockfile" || order == "picture") && n >= 1 &&
                   n <= (order == "picture" ? 4u : 8u)) {
            std::string data = value;
            if (order != "block") {
                FILE *f = fopen(value.c_str(), "rb");
                if (f == nullptr) return "line " + std::to_string(lineNo) + ": cannot read " + value;
                // Until here data held the path.
                data.clear();
                char buf[4096];
                size_t got;
                while ((got = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, got);
                fclose(f);
            }
            (order == "picture" ? draft->pictures : draft->block)[n - 1].assign(data.begin(), data.end());
        } else if (order == "folder" && !value.empty()) {
            // The error code form of the walk reports an unreadable folder as a failed line
            // instead of throwing. PATH ends at the first space; TARGET may contain spaces.
            std::error_code error;
            std::vector<std::string> names;
            for (std::filesystem::recursive_directory_iterator it(arg, error), end; !error && it != end;
                 it.increment(error)) {
                if (!it->is_regular_file(error)) continue;
                std::string name = std::filesystem::relative(it->path(), arg, error).generic_string();
                std::replace(name.begin(), name.end(), '/', '\\');
                names.push_back(name);
            }
            if (error || names.empty()) return "line " + std::to_string(lineNo) + ": no files in " + arg;
            // Directory order is unspecified; sorting makes the same folder give the same list
            // each time.
            std::sort(names.begin(), names.end());
            std::string &list = draft->pool["files"];
            // With TARGET "C:\dst", the file a/b.txt beneath PATH becomes
            // "a\b.txt;C:\dst\a\b.txt|". The closing '|' lets another folder order append; a list
            // set by a pool order must end in one too.
            for (const std::string &n : names) list += n + ";" + value + "\\" + n + "|";
        } else if (order == "keep" && !rest.empty()) {
            // The pattern is taken raw, spaces included, without escapes.
            draft->keep.push_back(rest);
        } else if (order == "pagetext") {
            draft->pageTexts.push_back(unescape(rest));
        } else if (order == "shortcut" && n >= 1 && n <= 5) {
            draft->shortcuts[n - 1].push_back(value);
        } else if (order == "cabinet") {
            draft->cabinets.push_back(unescape(rest));
        } else {
            // A known order with a number out of range also ends here, for example "shortcut 6 X".
            return "line " + std::to_string(lineNo) + ": not understood: " + line;
        }
    }
    return "";
}
