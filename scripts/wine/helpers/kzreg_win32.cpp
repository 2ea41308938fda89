// Applies a scenario's registry orders in one start, and reads keys back.
//
//   kzreg ORDERS RESULTS
//
// ORDERS holds one order a line, fields split by tabs, names and data in
// hexadecimal (UTF-16LE bytes for names, the value's raw bytes for data),
// keys in UTF-8 with their root spelled HKCU, HKLM, HKCR, HKU or in full:
//   set KEY NAME TYPE DATA   a value (an empty NAME is the key's default)
//   key KEY                  the key, made when missing
//   delkey KEY               the key with everything under it; missing is no fault
//   delvalue KEY NAME        one value; missing is no fault
//   dump KEY                 writes "key KEY 0|1", then "value KEY NAME TYPE DATA"
//                            for each of the key's own values
// RESULTS gets "started" first, so the harness can tell a program that ran
// from one that Wine never started, then "error LINE CODE" for each order
// that failed, and "done" last.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> fromHex(const std::string& text, bool* ok) {
    std::vector<BYTE> bytes;
    *ok = text.size() % 2 == 0;
    for (size_t i = 0; *ok && i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        unsigned long v = strtoul(pair, &end, 16);
        if (end != pair + 2) *ok = false;
        bytes.push_back(static_cast<BYTE>(v));
    }
    return bytes;
}

std::string toHex(const BYTE* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::wstring wideName(const std::string& hex, bool* ok) {
    std::vector<BYTE> bytes = fromHex(hex, ok);
    if (bytes.size() % 2) *ok = false;
    std::wstring name;
    for (size_t i = 0; *ok && i + 1 < bytes.size(); i += 2) name += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    return name;
}

std::wstring widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

// The root and the rest of a key's path; nullptr for an unknown root.
HKEY splitKey(const std::string& key, std::wstring* rest) {
    static const struct { const char* name; HKEY root; } roots[] = {
        {"HKCU", HKEY_CURRENT_USER},   {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", HKEY_LOCAL_MACHINE},  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCR", HKEY_CLASSES_ROOT},   {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", HKEY_USERS},           {"HKEY_USERS", HKEY_USERS},
        {"HKCC", HKEY_CURRENT_CONFIG}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    size_t slash = key.find('\\');
    std::string head = key.substr(0, slash);
    for (const auto& r : roots) {
        if (_stricmp(head.c_str(), r.name) == 0) {
            *rest = slash == std::string::npos ? std::wstring() : widen(key.substr(slash + 1));
            return r.root;
        }
    }
    return nullptr;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// Writes the key's own values; returns ERROR_SUCCESS or why it could not.
LONG dumpKey(FILE* out, const std::string& key) {
    std::wstring path;
    HKEY root = splitKey(key, &path);
    if (!root) return ERROR_INVALID_PARAMETER;
    HKEY k;
    LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &k);
    if (rc == ERROR_FILE_NOT_FOUND) {
        fprintf(out, "key\t%s\t0\n", key.c_str());
        return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS) return rc;
    fprintf(out, "key\t%s\t1\n", key.c_str());
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(65536);
    for (DWORD i = 0;; i++) {
        DWORD nameLen = static_cast<DWORD>(name.size());
        DWORD dataLen = static_cast<DWORD>(data.size());
        DWORD type = 0;
        rc = RegEnumValueW(k, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
        if (rc == ERROR_MORE_DATA) {
            data.resize(data.size() * 4);
            i--;
            continue;
        }
        if (rc == ERROR_NO_MORE_ITEMS) {
            rc = ERROR_SUCCESS;
            break;
        }
        if (rc != ERROR_SUCCESS) break;
        std::vector<BYTE> nameBytes;
        for (DWORD c = 0; c < nameLen; c++) {
            nameBytes.push_back(static_cast<BYTE>(name[c] & 0xFF));
            nameBytes.push_back(static_cast<BYTE>(name[c] >> 8));
        }
        fprintf(out, "value\t%s\t%s\t%lu\t%s\n", key.c_str(), toHex(nameBytes.data(), nameBytes.size()).c_str(),
                static_cast<unsigned long>(type), toHex(data.data(), dataLen).c_str());
    }
    RegCloseKey(k);
    return rc;
}

LONG apply(FILE* out, const std::vector<std::string>& f) {
    const std::string& op = f[0];
    if (op == "dump" && f.size() == 2) return dumpKey(out, f[1]);
    if (f.size() < 2) return ERROR_INVALID_PARAMETER;
    std::wstring path;
    HKEY root = splitKey(f[1], &path);
    if (!root) return ERROR_INVALID_PARAMETER;
    if (op == "delkey" && f.size() == 2) {
        LONG rc = RegDeleteTreeW(root, path.c_str());
        if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(root, path.c_str());
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    if (op == "delvalue" && f.size() == 3) {
        bool ok;
        std::wstring name = wideName(f[2], &ok);
        if (!ok) return ERROR_INVALID_PARAMETER;
        HKEY k;
        LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &k);
        if (rc == ERROR_SUCCESS) {
            rc = RegDeleteValueW(k, name.c_str());
            RegCloseKey(k);
        }
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    if ((op == "key" && f.size() == 2) || (op == "set" && f.size() == 5)) {
        HKEY k;
        LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
        if (rc != ERROR_SUCCESS || op == "key") {
            if (rc == ERROR_SUCCESS) RegCloseKey(k);
            return rc;
        }
        bool nameOk, dataOk;
        std::wstring name = wideName(f[2], &nameOk);
        std::vector<BYTE> data = fromHex(f[4], &dataOk);
        char* end = nullptr;
        unsigned long type = strtoul(f[3].c_str(), &end, 10);
        if (!nameOk || !dataOk || end == f[3].c_str() || *end) {
            RegCloseKey(k);
            return ERROR_INVALID_PARAMETER;
        }
        rc = RegSetValueExW(k, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                            static_cast<DWORD>(data.size()));
        RegCloseKey(k);
        return rc;
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kzreg ORDERS RESULTS\n");
        return 2;
    }
    FILE* out = fopen(argv[2], "w");
    if (!out) {
        fprintf(stderr, "kzreg: cannot write %s\n", argv[2]);
        return 2;
    }
    fputs("started\n", out);
    fflush(out);
    FILE* in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(out, "error\t0\t%ld\n", static_cast<long>(ERROR_FILE_NOT_FOUND));
        fclose(out);
        return 1;
    }
    int failed = 0;
    char line[65536];
    for (int number = 1; fgets(line, sizeof line, in); number++) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.empty()) continue;
        LONG rc = apply(out, fields(text));
        if (rc != ERROR_SUCCESS) {
            fprintf(out, "error\t%d\t%ld\n", number, static_cast<long>(rc));
            failed++;
        }
    }
    fclose(in);
    fputs("done\n", out);
    fclose(out);
    return failed ? 1 : 0;
}
