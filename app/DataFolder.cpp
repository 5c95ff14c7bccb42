/*
 * Joins the program folder with a relative path, normalises the result, and falls back to the
 * program folder unless that result is an existing directory.
 */
#include "app/DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string DataFolder(const std::string& program_folder, std::string_view from_program) {
  if (program_folder.empty() || from_program.empty()) return program_folder;
  const fs::path installed = (fs::path(program_folder) / from_program).lexically_normal();
  std::error_code error;
  if (!fs::is_directory(installed, error)) return program_folder;
  std::string folder = installed.string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
