// Stands in for install.exe where only its start matters: writes its
// command line (after the program name), the ZTRTP keys of the control INI
// file named by the first word, and the names of the files in TempDir to
// "C:\kzsetupprobe.txt", then ends with exit code 7. When TempDir holds
// "finish.txt" it writes ExitCode = "1" first, as a finished setup does.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR args, int) {
    FILE *log = fopen("C:\\kzsetupprobe.txt", "w");
    if (log == nullptr) return 1;
    fprintf(log, "args=%s\n", args);
    const char *blank = strchr(args, ' ');
    const std::string ini = blank != nullptr ? std::string(args, (size_t)(blank - args)) : std::string(args);
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("ZTRTP", "ExePath", "", value, sizeof value, ini.c_str());
    fprintf(log, "ExePath=%s\n", value);
    GetPrivateProfileStringA("ZTRTP", "TempDir", "", value, sizeof value, ini.c_str());
    fprintf(log, "TempDir=%s\n", value);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((std::string(value) + "*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) fprintf(log, "file=%s %lu\n", fd.cFileName, fd.nFileSizeLow);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    if (GetFileAttributesA((std::string(value) + "finish.txt").c_str()) != INVALID_FILE_ATTRIBUTES)
        WritePrivateProfileStringA("ZTRTP", "ExitCode", "1", ini.c_str());
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    fprintf(log, "cwd=%s\n", cwd);
    fclose(log);
    return 7;
}
