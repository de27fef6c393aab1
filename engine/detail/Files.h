#pragma once
// File helpers for the stores (internal): owner-only folders and files, atomic replacement.

#include <filesystem>
#include <functional>
#include <string>

namespace engine::detail {

// "<file>.tmp": where an atomic write puts its data before the rename.
std::filesystem::path TempPathFor(const std::filesystem::path& file);

// Makes the missing folders of `dir` with mode 0700.
bool MakeOwnerDirs(const std::filesystem::path& dir, std::string& error);

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error);

// Writes `data` to the temporary file (mode 0600, never through a link), flushes it to disk,
// calls `beforeRename` (when set), renames it over `file` and flushes the folder. On failure the
// temporary file is removed, `file` is untouched and `error` says why.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& data,
                         const std::function<void()>& beforeRename, std::string& error);

// Renames `file` to the first free "<file><suffix>", "<file><suffix>.1", ...; the new path, or
// an empty one (with `error`) on failure.
std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix,
                                std::string& error);

// Opens `file` for appending (made with mode 0600 when missing, never through a link); -1 on
// failure.
int OpenForAppend(const std::filesystem::path& file, std::string& error);
bool WriteAll(int fd, const std::string& data, std::string& error);

}  // namespace engine::detail
