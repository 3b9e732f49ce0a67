#pragma once
// The modal dialogs of the window behind one small interface, so that tests
// answer them instead of a person and no dialog ever blocks.
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace vorn::app {

// The answer to a yes-or-no question: "예", "아니요", or closed without an
// answer (Escape, the dialog's close button), which cancels what asked.
enum class DialogAnswer { Yes, No, Closed };

// The input folder of a button batch, or the folder the KS files go to.
enum class FolderDialog { Input, Output };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A folder path without trailing separator (a root keeps its own), or
  // nothing when the operator cancels.
  virtual std::optional<QString> chooseFolder(QWidget* parent, FolderDialog which) = 0;

  // "국토부 파일 경로를 지정하시겠습니까?" with "예" and "아니요", centred on the window.
  virtual DialogAnswer askOutputFolderQuestion(QWidget* parent) = 0;

  // The file-save dialog of the exports. It asks nothing about replacing a
  // file: the file written is the name with its extension
  // (grids/save_name.h), and confirmReplace() asks about that one. It
  // starts at `suggested` (a folder and a name, or a name alone). Without
  // `fileTypes`: no filter, no default extension; with them (".csv",
  // ".xlsx", ...): one filter each, the first chosen, and a name without
  // any of them gets the chosen one's.
  virtual std::optional<QString> chooseSaveName(QWidget* parent, const QString& suggested,
                                                const QStringList& fileTypes = {}) = 0;

  // "<file> 파일이 이미 있습니다. 바꾸시겠습니까?" with "예" and "아니요"; true for "예".
  virtual bool confirmReplace(QWidget* parent, const QString& fileName) = 0;

  // Another conversion has held the KS output folder for the wait's limit:
  // `question` names the folder and the holder; true for "예" (wait as long
  // again), false for "아니요", Escape or the close button.
  virtual bool askKeepWaiting(QWidget* parent, const QString& question) = 0;

  // The error box of an action that an error ended.
  virtual void showError(QWidget* parent, const QString& text) = 0;
  // A box that says why an action did nothing.
  virtual void showWarning(QWidget* parent, const QString& text) = 0;
};

inline constexpr const char* kWindowTitle = "VORN 파일 변환기";
inline constexpr const char* kOutputFolderQuestion = "국토부 파일 경로를 지정하시겠습니까?";

// The real dialogs of the platform.
std::unique_ptr<Dialogs> makeSystemDialogs();

}  // namespace vorn::app
