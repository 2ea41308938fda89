// The command line: the own path, the words after it, the option table and
// tool mode.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "pkg.h"

namespace {

// The command line is cut into the own path and a list of words, the words are turned into
// options, and the chosen tool is run. PkgSplitCommandLine comes first and only records an
// exceeded limit; PkgRunTools reports it before any option is parsed. PkgParseOptions shows no
// message either, but leaves an action code on which PkgRunTools switches. Its -1 sends WinMain on
// to the first run.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only the word is lowered, so the option text must be given in lower case: "-EXE2" matches
// "-exe2".
bool sameOption(const std::string &word, const char *option) {
    if (word.size() != strlen(option)) return false;
    for (size_t i = 0; i < word.size(); i++) {
        if (tolower((unsigned char)word[i]) != option[i]) return false;
    }
    return true;
}

// The option's value: the next word, or an empty text at the end.
std::string takeValue(const std::vector<std::string> &words, size_t *i) {
    // The index stays put here, yet the caller still sets its have flag: a closing "-input" counts
    // as given, with an empty path.
    if (*i + 1 >= words.size()) return std::string();
    // The word is taken whatever it looks like, so "-input -nodat" reads "-nodat" as the path and
    // sets no flag.
    return words[++*i];
}

// Keeps the first offender only, as that is the word the message names.
void noteOverLimit(PkgCommandLine *line, const std::string &word) {
    if (!line->overLimit) line->offending = word;
    line->overLimit = true;
}

}  // namespace

PkgCommandLine PkgSplitCommandLine(const char *text) {
    PkgCommandLine line;
    if (text == nullptr) return line;
    const char *p = text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '"') {
        const char *start = ++p;
        while (*p != '\0' && *p != '"') p++;
        line.ownPath.assign(start, p - start);
        if (*p == '"') p++;
    } else {
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') p++;
        line.ownPath.assign(start, p - start);
    }
    if (line.ownPath.size() > PKG_WORD_MAX) noteOverLimit(&line, line.ownPath);

    for (;;) {
        while (isBlank(*p)) p++;
        if (*p == '\0') break;
        std::string word;
        // A quote counts only at the start of a word and has no escape. An unclosed one runs to
        // the end of the text, and a word may follow a closing quote without a blank: "a"b gives a
        // and b.
        if (*p == '"') {
            const char *start = ++p;
            while (*p != '\0' && *p != '"') p++;
            word.assign(start, p - start);
            if (*p == '"') p++;
        } else {
            const char *start = p;
            while (*p != '\0' && !isBlank(*p)) p++;
            word.assign(start, p - start);
        }
        // Once a limit is passed, later words are still scanned but no longer kept, so the list
        // never grows beyond PKG_WORDS_MAX.
        if (word.size() > PKG_WORD_MAX || line.words.size() == PKG_WORDS_MAX) noteOverLimit(&line, word);
        if (!line.overLimit) line.words.push_back(word);
    }
    return line;
}

// Reads from left to right. -add, -restore, -exinfo and an unknown word return at once, so -lang
// has to stand before them to take effect.
PkgOptions PkgParseOptions(const std::vector<std::string> &words) {
    PkgOptions o;
    for (size_t i = 0; i < words.size(); i++) {
        const std::string &w = words[i];
        if (sameOption(w, "-exe2")) {
            o.exe2 = takeValue(words, &i);
            o.haveExe2 = true;
        } else if (sameOption(w, "-input")) {
            o.input = takeValue(words, &i);
            o.haveInput = true;
        } else if (sameOption(w, "-output")) {
            o.output = takeValue(words, &i);
            o.haveOutput = true;
        } else if (sameOption(w, "-lang")) {
            o.lang = (uint32_t)atoi(takeValue(words, &i).c_str());
        } else if (sameOption(w, "-notpart1")) {
            o.notPart1 = true;
        } else if (sameOption(w, "-gamename")) {
            o.game = takeValue(words, &i);
            o.haveGame = true;
        } else if (sameOption(w, "-datfiledir")) {
            o.dataFolder = takeValue(words, &i);
            o.haveDataFolder = true;
        } else if (sameOption(w, "-qovhack")) {
            o.flags |= PKG_FLAG_QOVHACK;
        } else if (sameOption(w, "-nowavchop")) {
            o.flags |= PKG_FLAG_NOWAVCHOP;
        } else if (sameOption(w, "-txhack")) {
            o.flags |= PKG_FLAG_TXHACK;
        } else if (sameOption(w, "-nodat")) {
            o.flags |= PKG_FLAG_NODAT;
        } else if (sameOption(w, "-add")) {
            o.action = PKG_ADD;
            // All remaining words are file names, even those that start with a dash.
            o.addNames.assign(words.begin() + (long)i + 1, words.end());
            return o;
        } else if (sameOption(w, "-restore")) {
            o.action = PKG_RESTORE;
            return o;
        } else if (sameOption(w, "-exinfo")) {
            o.action = PKG_EXINFO;
            return o;
        } else {
            o.action = PKG_INVALID;
            o.invalidWord = w;
            return o;
        }
    }
    // Without -input the action is still the one PkgOptions starts with, whatever other options
    // were read.
    if (!o.haveInput) return o;
    if (o.notPart1 && !o.haveGame) o.action = PKG_NOTPART1_ALONE;
    else if (!o.haveGame) o.action = PKG_NO_GAMENAME;
    else o.action = PKG_BUILD;
    return o;
}

int PkgRunTools(const PkgCommandLine &line) {
    if (line.overLimit) {
        PkgMessageBox(kPkgCaption, kPkgInvalidArgument, line.offending.c_str());
        return PKG_EXIT_FAILED;
    }
    const PkgOptions o = PkgParseOptions(line.words);
    PkgToolContext ctx;
    ctx.ownPath = line.ownPath;
    ctx.lang = o.lang;
    switch (o.action) {
    case PKG_RUN: return -1;
    case PKG_INVALID:
        PkgMessageBox(kPkgCaption, kPkgInvalidArgument, o.invalidWord.c_str());
        return PKG_EXIT_FAILED;
    case PKG_NOTPART1_ALONE:
        PkgMessageBox(kPkgCaption, "-notpart1 specified without -gamename");
        return PKG_EXIT_FAILED;
    case PKG_NO_GAMENAME:
        PkgMessageBox(kPkgCaption, "Must specify gamename using -gamename <name>");
        return PKG_EXIT_FAILED;
    case PKG_ADD: {
        std::vector<const char *> names;
        // The pointers borrow from o.addNames, which stays unchanged until the call returns.
        for (const std::string &n : o.addNames) names.push_back(n.c_str());
        return PkgAddExtraFiles(ctx, (int)names.size(), names.data());
    }
    case PKG_RESTORE: return PkgRestore(ctx);
    case PKG_EXINFO: return PkgListExtraFiles(ctx);
    case PKG_BUILD:
        // Without -output the input path is passed in its place. The game name goes in twice with
        // -notpart1; otherwise its first place is null.
        return PkgBuild(ctx, o.input.c_str(), (o.haveOutput ? o.output : o.input).c_str(),
                        o.notPart1 ? o.game.c_str() : nullptr, o.game.c_str(), o.flags,
                        o.haveExe2 ? o.exe2.c_str() : nullptr, o.haveDataFolder ? o.dataFolder.c_str() : nullptr);
    }
    return PKG_EXIT_FAILED;
}
