// What each error of web view creation is taken for (WebView2.idl, the error
// table of CreateCoreWebView2EnvironmentWithOptions), and which of them are
// told to install the runtime.
#include <gtest/gtest.h>

#include <string>

#include "start_failure.h"

namespace solitaire::win32 {
namespace {

struct FailureCase {
    const char* name;
    HRESULT result;
    StartFailure kind;
    bool installAdvice;
};

class StartFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(StartFailures, AreTakenForWhatTheyMean) {
    EXPECT_EQ(classifyStartFailure(GetParam().result), GetParam().kind);
    const std::string message = startFailureMessage(GetParam().result, "creating its environment", L"C:\\data");
    EXPECT_EQ(message.find("https://developer.microsoft.com/microsoft-edge/webview2/") != std::string::npos,
              GetParam().installAdvice)
        << message;
}

INSTANTIATE_TEST_SUITE_P(
    WebView2Errors, StartFailures,
    testing::Values(
        FailureCase{"FileNotFound", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), StartFailure::RuntimeMissing, true},
        FailureCase{"PathNotFound", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), StartFailure::RuntimeMissing, true},
        FailureCase{"ProductUninstalled", HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED), StartFailure::RuntimeRemoved,
                    true},
        FailureCase{"AccessDenied", E_ACCESSDENIED, StartFailure::FolderUnusable, false},
        FailureCase{"FileExists", HRESULT_FROM_WIN32(ERROR_FILE_EXISTS), StartFailure::FolderUnusable, false},
        FailureCase{"Busy", HRESULT_FROM_WIN32(ERROR_BUSY), StartFailure::FolderInUse, false},
        FailureCase{"DiskFull", HRESULT_FROM_WIN32(ERROR_DISK_FULL), StartFailure::DiskFull, false},
        FailureCase{"RuntimeUnableToStart", E_FAIL, StartFailure::Other, false},
        FailureCase{"OptionsClash", HRESULT_FROM_WIN32(ERROR_INVALID_STATE), StartFailure::Other, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(StartFailures, OnlyABusyFolderIsWorthAnotherEnvironment) {
    EXPECT_TRUE(busyFolder(HRESULT_FROM_WIN32(ERROR_BUSY)));
    for (HRESULT final : {E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), HRESULT_FROM_WIN32(ERROR_DISK_FULL),
                          E_FAIL}) {
        EXPECT_FALSE(busyFolder(final)) << std::hex << final;
    }
}

}  // namespace
}  // namespace solitaire::win32
