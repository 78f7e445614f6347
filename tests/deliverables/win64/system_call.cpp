// Runs a command line as MATLAB's system() does on Windows: the line, read
// from the file named by the one argument, goes to "cmd.exe /c" exactly as
// written, with no quoting of ours. Exits with cmd.exe's exit code.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: system_call LINE_FILE\n");
        return 2;
    }
    std::FILE *file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "system_call: cannot read %s\n", argv[1]);
        return 2;
    }
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        line += static_cast<char>(c);
    }
    std::fclose(file);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }

    std::string command_line = "cmd.exe /c " + line;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "system_call: cmd.exe did not start (%lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 2;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exit_code);
}
