#pragma once

#include <string>
#include <vector>

namespace velnor::engine {

// What the engine is to load: paths relative to the program's folder, the entry point's name
// (empty runs "main") and the UTF-8 arguments handed to it.
struct EngineProject
{
    std::wstring asset_folder;
    std::wstring icu_data_file;
    std::wstring app_library_file;
    std::string entry_point_name;
    std::vector<std::string> entry_point_arguments;

    // The layout inside the given data folder: the asset folder, "icudtl.dat" and "app.so".
    static EngineProject fromDataFolder(const std::wstring &dataFolder);
};

// The engine's asset folder inside the data folder.
inline constexpr wchar_t kAssetFolderName[] = L"ui_assets";

} // namespace velnor::engine
