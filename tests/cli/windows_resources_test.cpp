// What Windows reads from vorn-convert.exe itself: the version resource
// (the project's version, the Korean product name) and the manifest.
#include <gtest/gtest.h>

#include <string>

#include "base/windows_api.h"

namespace {

std::wstring wide(const std::string& utf8) {
  std::wstring out(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), static_cast<int>(out.size()));
  return out;
}

TEST(WindowsResources, VersionResourceCarriesTheProjectVersionAndKoreanNames) {
  const std::wstring program = wide(VORN_CONVERT_PATH);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version resource";
  std::string data(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::string dotted = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                             std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                             std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(dotted, VORN_PROJECT_VERSION);

  auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041204b0\\") + name;
    if (!::VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) || !value) return std::string();
    return vorn::windows::utf8FromWide(std::wstring_view(value, chars ? chars - 1 : 0));
  };
  EXPECT_EQ(text(L"ProductVersion"), VORN_PROJECT_VERSION);
  EXPECT_EQ(text(L"ProductName"), "VORN 파일 변환기");
  EXPECT_EQ(text(L"OriginalFilename"), "vorn-convert.exe");
  EXPECT_FALSE(text(L"CompanyName").empty());
  EXPECT_FALSE(text(L"FileDescription").empty());
}

TEST(WindowsResources, ManifestAsksForNoAdministratorAndTakesLongPaths) {
  HMODULE module = ::LoadLibraryExW(wide(VORN_CONVERT_PATH).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
  const std::string manifest(bytes, ::SizeofResource(module, found));
  ::FreeLibrary(module);
  for (const char* part : {"level=\"asInvoker\"", ">true</longPathAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
