/*
 * Builds an EngineProject whose asset folder, ICU data file and application library paths all sit
 * directly inside one data folder.
 */
#include "velnor/engine/engine_project.h"

namespace velnor::engine {

namespace {
#if defined(_WIN32)
// A backslash on Windows and a slash elsewhere, so the joined paths use the platform's own form.
constexpr wchar_t kSeparator[] = L"\\";
#else
constexpr wchar_t kSeparator[] = L"/";
#endif
} // namespace

EngineProject EngineProject::fromDataFolder(const std::wstring &dataFolder)
{
    EngineProject project;
    project.asset_folder = dataFolder + kSeparator + kAssetFolderName;
    project.icu_data_file = dataFolder + kSeparator + L"icudtl.dat";
    project.app_library_file = dataFolder + kSeparator + L"app.so";
    return project;
}

} // namespace velnor::engine
