#pragma once

#include <string_view>

// The program's file types. They are declared for the platform only: no window opens, saves or
// accepts dropped files.
struct FileType {
    std::string_view name;
    std::string_view macTypeCode;
    std::string_view macCreatorCode;
    bool imported;
};

struct FileTypeSet {
    FileType Text;
    FileType UntitledType;
};

inline constexpr FileTypeSet FileTypes{
    {"text", "TEXT", "R*ch", true},
    {"", "", "", true},
};
