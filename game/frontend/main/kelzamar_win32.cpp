// Kelzamar: the game program's entry hands its arguments to the game.
#include <windows.h>

#include "feloop.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCmd) {
    return GameMain(instance, prevInstance, commandLine, showCmd);
}
