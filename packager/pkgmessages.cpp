// The packager's texts and its one way of showing them. This file is
// compiled in code page 1252: the accented letters reach the ANSI box calls
// as the single bytes that they expect.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "pkg.h"
#include "pkgconfig.h"

// Holds the wording of the packager's message boxes and builds the shown text in one place. A
// caller picks a text by its number with PkgRunMessage and hands it to PkgMessageBox, which
// formats it, adds a line break and passes it to the sink in gSink or, when none is set, to
// PkgShowPlatformMessage. The language tables share one order of slots, and PkgLanguageSlot turns
// a number outside it into slot 0. Two texts carry all six languages at once, so their callers
// have to pass six arguments whatever the language is.
const char *const kPkgCaption = "Gandrovia";
const char *const kPkgBuildCaption = "Missing input file";
// Takes one argument, the refused word. PkgAddExtraFiles shows it too, for a file name that it
// won't store.
const char *const kPkgInvalidArgument =
    "Invalid: %s. Arguments must be from the following: -input <input file> [-output <output file>] "
    "[-gamename <name> -notpart1] [-nowavchop] [-txhack]";
const char *const kPkgLanguageVariable = "GANDROVIA_LANG";

namespace {

PkgMessageSink gSink = nullptr;

// Six conversions, one for each language, all meant for the same file name: a call with fewer
// arguments would make vsnprintf read arguments that were not passed.
const char *const kMissing =
    "0001:\nFile %s is missing. Please download it into this directory.\n\n"
    "Le fichier %s manque. Téléchargez-le dans ce repertoire.\n\n"
    "Datei %s fehlt. Bitte in dieses Verzeichnis herunterladen.\n\n"
    "Impossibile trovare il file %s. Scaricarlo in questa directory.\n\n"
    "Falta el archivo %s. Descárgalo en este directorio.\n\n"
    "Bestand %s ontbreekt. Download het bestand naar deze directory.";

// Needs six file names like kMissing. It ends in two line feeds, and PkgMessageBox still adds its
// "\r\n" after them.
const char *const kCorrupt =
    "0045: File %s is corrupt. Please re-try the download.\n\n"
    "0045: Le fichier %s est corrompu. Essayez de le télécharger à nouveau.\n\n"
    "0045: Datei %s ist korrupt. Download erneut versuchen.\n\n"
    "0045: Il file %s è danneggiato. Ripetere il download.\n\n"
    "0045: El archivo %s está dañado. Vuelve a intentar descargarlo.\n\n"
    "0045: Bestand %s beschadigd. Probeer opnieuw te downloaden.\n\n";

// The entries follow the order of kLanguages, since PkgRunMessage indexes by slot: slot 5 is Dutch
// in both. They hold no "%", so they can be passed as the format itself.
const char *const kTempFile[PKG_LANGUAGES] = {
    "0046: Error creating temporary file. Make sure drive is not full or write protected.",
    "0046: Erreur lors de la création du fichier temporaire. Vérifiez que le lecteur n'est pas saturé ou "
    "protégé en écriture.",
    "0046: Fehler beim Erstellen der temporären Datei. Stellen Sie sicher, dass das Laufwerk nicht voll oder "
    "schreibgeschützt ist.",
    "0046: Errore durante la creazione del file temporaneo. Controllare che l'unità non sia piena o protetta da "
    "scrittura.",
    "0046: Error al crear un archivo temporal. Asegúrate de que la unidad no está llena o protegida contra "
    "escritura.",
    "0046: Aanmaken tijdelijk bestand mislukt. Controleer of schijf niet vol of schrijfbeveiligd is.",
};

const char *const kLaunch[PKG_LANGUAGES] = {
    "0047: Error launching installer program.",
    "0047: Erreur de lancement du programme d'installation.",
    "0047: Fehler beim Starten des Installationsprogramms.",
    "0047: Errore durante l'avvio del programma di installazione.",
    "0047: Error al arrancar el programa de instalación.",
    "0047: Starten installatieprogramma mislukt.",
};

const char *const kPreviousPart[PKG_LANGUAGES] = {
    "0048: Can't find previous part(s) of game. Please make sure all previous parts are installed.",
    "0048: Impossible de trouver les sections précédentes du jeu. Vérifiez que toutes les sections précédentes "
    "sont installées.",
    "0048: Vorherige(r) Teil(e) des Spiels nicht gefunden. Stellen Sie sicher, dass alle vorherigen Teile "
    "installiert sind.",
    "0048: Impossibile trovare una o più parti precedenti del gioco. Controllare che tutte le parti precedenti "
    "siano state installate.",
    "0048: Imposible encontrar la/s parte/s anterior/es del juego. Asegúrate de que se han instalado todas las "
    "las partes anteriores.",
    "0048: Kon eerdere onderdelen van het spel niet vinden. Controleer of alle eerdere onderdelen zijn "
    "geïnstalleerd.",
};

// Shown as it stands: the site's name is part of the text, and a "%" in it
// must not be read as a format.
const char *const kRegistry =
    "0049: Error writing to the computers registry. Possibly caused by a Windows 2000 user level restriction - "
    "see support at " PKG_WEB_SITE_NAME " for details.";

const char *const kExtract = "0050: Error extracting file %s.";

const char *const kLanguages[PKG_LANGUAGES] = {"English", "French", "German", "Italian", "Spanish", "Dutch"};

}  // namespace

// The parameter is unsigned, so one comparison also catches a negative number, which arrives as a
// huge one.
uint32_t PkgLanguageSlot(uint32_t lang) { return lang < PKG_LANGUAGES ? lang : 0; }

const char *PkgLanguageName(uint32_t lang) { return kLanguages[PkgLanguageSlot(lang)]; }

// Returns a text that lives as long as the program, so the caller frees nothing. Codes 1, 45, 49
// and 50 ignore the language; an unlisted code gives an empty text, not null.
const char *PkgRunMessage(int code, uint32_t lang) {
    const uint32_t slot = PkgLanguageSlot(lang);
    switch (code) {
    case 1: return kMissing;
    case 45: return kCorrupt;
    case 46: return kTempFile[slot];
    case 47: return kLaunch[slot];
    case 48: return kPreviousPart[slot];
    case 49: return kRegistry;
    case 50: return kExtract;
    default: return "";
    }
}

void PkgSetMessageSink(PkgMessageSink sink) { gSink = sink; }

void PkgMessageBox(const char *caption, const char *format, ...) {
    char text[PKG_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text - 2, format, args);
    va_end(args);
    if (n < 0) n = 0;
    // vsnprintf returns the length the full text would have had, so a cut text gives an n beyond
    // the buffer. With n at most sizeof text - 3, the three bytes copied next, "\r\n" and the
    // terminator, still end within it.
    if ((size_t)n > sizeof text - 3) n = (int)(sizeof text - 3);
    memcpy(text + n, "\r\n", 3);
    // The text lives on this function's stack, so a sink that wants to keep it has to copy it.
    if (gSink != nullptr) gSink(caption, text);
    else PkgShowPlatformMessage(caption, text);
}
