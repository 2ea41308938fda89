// setupscript-make [--pending] DESCRIPTION OUT: writes a setup script from a
// description file (orders in setup_builder.cpp; --help lists them); with --pending, a
// pending-work file that carries that script, with the pending list
// "C:\\src;C:\\dst|" and the installation folder "C:\\Installed".
#include <cstdio>
#include <string>

#include "setup.h"
#include "setup_builder.h"

// Exit codes: 0 for success or help, 2 for wrong arguments, 1 when reading, parsing or writing
// fails.
int main(int argc, char **argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printf("usage: setupscript-make [--pending] DESCRIPTION OUT\n%s", SetupDraftHelp().c_str());
        return 0;
    }
    bool pending = argc == 4 && std::string(argv[1]) == "--pending";
    // Dropping the flag leaves the description in argv[1] and the output in argv[2] for both
    // modes.
    if (pending) ++argv, --argc;
    if (argc != 3) {
        fprintf(stderr, "usage: setupscript-make [--pending] DESCRIPTION OUT\n");
        return 2;
    }
    // Binary mode leaves carriage returns in the text; SetupParseDraft removes them at line ends.
    FILE *in = fopen(argv[1], "rb");
    if (in == nullptr) {
        fprintf(stderr, "setupscript-make: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
    fclose(in);
    SetupScriptDraft draft;
    std::string error = SetupParseDraft(text, &draft);
    if (!error.empty()) {
        fprintf(stderr, "setupscript-make: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> script = SetupBuildScript(draft);
    if (pending) {
        SetupScript parsed;
        // The script is run through the reader only for a pending file, which is built from the
        // parsed form. A plain script is written without this test, even if the reader would
        // refuse it.
        if (SetupScriptParse(script.data(), script.size(), &parsed) == 0) {
            fprintf(stderr, "setupscript-make: the described script is refused by the reader\n");
            return 1;
        }
        script = SetupPendingBuild(parsed, "C:\\src;C:\\dst|", "C:\\dst|", "", "C:\\Installed\\game.exe",
                                   "C:\\Installed\\", "C:\\Installed");
    }
    FILE *out = fopen(argv[2], "wb");
    // The result of fclose counts too, because buffered bytes may reach the disk only then.
    if (out == nullptr || fwrite(script.data(), 1, script.size(), out) != script.size() || fclose(out) != 0) {
        fprintf(stderr, "setupscript-make: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
