/*
 * Turns a store failure or a set-aside file into Chinese text for the player; the failure notice
 * wraps the short cause picked by the switch.
 */
#include "persistence/save_status.h"

#include <filesystem>

namespace persistence {

std::string CauseInWords(engine::Prefs::Failure failure) {
  using F = engine::Prefs::Failure;
  switch (failure) {
    case F::None:
      return "";
    case F::DiskFull:
      return "磁盘已满";
    case F::NoPermission:
      return "没有写入存档的权限";
    case F::Damaged:
      return "存档文件已损坏";
    case F::IoError:
      return "磁盘读写出错";
    case F::Busy:
      return "存档文件正被别的程序占用";
    case F::InUse:
      return "存档正被另一个小吃摊使用";
    case F::Other:
      break;
  }
  // Reached for Other and for a value without a case.
  return "存档时出错";
}

std::string SaveFailedText(engine::Prefs::Failure failure) {
  return "存档失败：" + CauseInWords(failure) + "。游戏会继续尝试保存。";
}

std::string MovedAsideText(const std::string& asideFile) {
  // Only the file name is shown, without its folders.
  return "存档文件已损坏，已另存为 " + std::filesystem::path(asideFile).filename().string() +
         "。游戏从还能读出的内容继续。";
}

}  // namespace persistence
