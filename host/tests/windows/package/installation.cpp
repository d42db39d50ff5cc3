#include "installation.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app_config.h"
#include "child_process.h"
#include "paths.h"

namespace package_tests {
namespace {

using shell_tests::Handle;
using shell_tests::utf8;
using shell_tests::wide;

std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        CoTaskMemFree(path);
        throw std::runtime_error("no known folder");
    }
    std::filesystem::path folder(path);
    CoTaskMemFree(path);
    return folder;
}

// Releases a COM interface.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
};

// The programs running in `job`, for a failure's message.
std::string jobProcesses(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return " (unknown)";
    std::string out;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        const auto id = static_cast<DWORD>(ids.list.ProcessIdList[i]);
        out += " " + std::to_string(id);
        Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        wchar_t name[MAX_PATH] = L"";
        DWORD size = MAX_PATH;
        if (process && QueryFullProcessImageNameW(process.get(), 0, name, &size)) out += " " + utf8(name);
    }
    return out;
}

}  // namespace

std::wstring productName() { return wide(solitaire::makeAppConfig().identity.productName); }
std::wstring identifier() { return wide(solitaire::makeAppConfig().identity.identifier); }
std::wstring version() { return wide(solitaire::makeAppConfig().identity.version); }

std::filesystem::path installer() { return shell_tests::windowsPath(PACKAGE_TESTS_INSTALLER); }
std::filesystem::path zipContents() { return shell_tests::windowsPath(PACKAGE_TESTS_ZIP_CONTENTS); }

std::filesystem::path localAppData() { return knownFolder(FOLDERID_LocalAppData); }
std::filesystem::path installFolder() { return localAppData() / L"Programs" / productName(); }
std::filesystem::path startMenuShortcut() { return knownFolder(FOLDERID_Programs) / (productName() + L".lnk"); }
std::filesystem::path userDataFolder() { return localAppData() / identifier(); }
std::wstring uninstallKey() { return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + identifier(); }

std::set<std::wstring> filesUnder(const std::filesystem::path& folder) {
    std::set<std::wstring> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) files.insert(std::filesystem::relative(it->path(), folder).generic_wstring());
    }
    return files;
}

std::optional<DWORD> runToTheEnd(const std::wstring& commandLine, std::chrono::milliseconds deadline) {
    // Wine starts its desktop's process (explorer.exe) from the first program
    // of the session that needs a desktop, and it stays for the session:
    // started from here, it is not one of the job's.
    GetDesktopWindow();
    // A job holds the process and every process it starts.
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) throw std::runtime_error("cannot create a job object");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring line = commandLine;
    if (!shell_tests::createProcess(nullptr, line, FALSE, CREATE_SUSPENDED, nullptr, startup, started)) {
        throw std::runtime_error("cannot start " + utf8(commandLine) + " (error " + std::to_string(GetLastError()) +
                                 ")");
    }
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    if (!AssignProcessToJobObject(job.get(), process.get())) {
        TerminateProcess(process.get(), 1);
        throw std::runtime_error("cannot put " + utf8(commandLine) + " in a job");
    }
    ResumeThread(thread.get());

    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                       sizeof accounting, nullptr)) {
            throw std::runtime_error("cannot query the job of " + utf8(commandLine));
        }
        if (accounting.ActiveProcesses == 0) break;
        if (std::chrono::steady_clock::now() > until) {
            std::cerr << "still running at the deadline:" << jobProcesses(job.get()) << "\n";
            TerminateJobObject(job.get(), 1);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);
    return status;
}

std::optional<std::wstring> registryText(HKEY root, const std::wstring& key, const std::wstring& name) {
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

std::optional<DWORD> registryNumber(HKEY root, const std::wstring& key, const std::wstring& name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool registryKeyExists(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

std::optional<Shortcut> readShortcut(const std::filesystem::path& file) {
    const bool comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    std::optional<Shortcut> shortcut;
    {
        ComRef<IShellLinkW> link;
        ComRef<IPersistFile> persisted;
        wchar_t target[MAX_PATH] = L"";
        wchar_t icon[MAX_PATH] = L"";
        int index = -1;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link.p))) &&
            SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persisted.p))) &&
            SUCCEEDED(persisted.p->Load(file.c_str(), STGM_READ)) &&
            SUCCEEDED(link.p->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link.p->GetIconLocation(icon, MAX_PATH, &index))) {
            shortcut = Shortcut{target, icon, index};
        }
    }
    if (comStarted) CoUninitialize();
    return shortcut;
}

std::optional<std::wstring> versionString(const std::filesystem::path& program, const std::wstring& name) {
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    if (size == 0) return std::nullopt;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return std::nullopt;
    // The game's block is U.S. English, Unicode (host/windows/solitaire.rc).
    const std::wstring query = L"\\StringFileInfo\\040904b0\\" + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return std::nullopt;
    return std::wstring(value, wcsnlen(value, length));
}

}  // namespace package_tests
