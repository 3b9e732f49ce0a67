/*
 * Implements the application's dialogs with Qt's file dialogs and message boxes; each call blocks
 * until the user has answered. Cancelling comes back as an empty optional, as Closed or as false,
 * so callers need not know Qt's own results. The save dialog does not ask about an existing file:
 * confirmReplace() is a separate question, which can then be put for the final name. The class is
 * hidden in this file and handed out through makeSystemDialogs().
 */
#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs.h"
#include "app/folder_memory.h"
#include "texts/report_texts.h"
#include "texts/user_texts.h"

namespace vorn::app {
namespace {

// The dialog's filter of a file type: ".csv" -> "CSV (쉼표로 분리) (*.csv)".
QString fileTypeFilter(const QString& extension) {
  if (extension == QLatin1String(".csv")) return QString::fromUtf8(texts::report::kCsvFileType);
  if (extension == QLatin1String(".xlsx")) return QString::fromUtf8(texts::report::kXlsxFileType);
  if (extension == QLatin1String(".pdf")) return QString::fromUtf8(texts::report::kPdfFileType);
  // An unlisted type gets a bare pattern: ".txt" gives "*.txt".
  return QStringLiteral("*") + extension;
}

// The title of a report's save dialog: what its button says.
QString saveTitle(const QStringList& fileTypes) {
  // The order of the tests decides when several types are offered: with ".xlsx" and ".csv" the
  // title is the one for ".xlsx".
  if (fileTypes.contains(QLatin1String(".pdf"))) return QString::fromUtf8(texts::report::kSavePdf);
  if (fileTypes.contains(QLatin1String(".xlsx"))) return QString::fromUtf8(texts::report::kSaveCsv);
  if (fileTypes.contains(QLatin1String(".csv"))) return QString::fromUtf8(texts::report::kSavePeriodCsv);
  return {};
}

class SystemDialogs final : public Dialogs {
 public:
  std::optional<QString> chooseFolder(QWidget* parent, FolderDialog which) override {
    const char* title = which == FolderDialog::Input ? texts::kInputFolderDialogTitle : texts::kOutputFolderDialogTitle;
    const QString folder =
        QFileDialog::getExistingDirectory(parent, QString::fromUtf8(title), folderDialogStart(which));
    // Qt returns an empty string on cancel; leaving here keeps the remembered folder unchanged.
    if (folder.isEmpty()) return std::nullopt;
    // The folder is remembered as Qt spells it, with forward slashes, while the caller gets the
    // platform's separators.
    rememberFolder(which, folder);
    return QDir::toNativeSeparators(folder);
  }

  DialogAnswer askOutputFolderQuestion(QWidget* parent) override {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(kWindowTitle));
    box.setText(QString::fromUtf8(kOutputFolderQuestion));
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("예"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니요"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Escape and the close button reach this hidden button, not "아니요"
    // (which the box would otherwise take as its escape button).
    QPushButton* closed = box.addButton(QMessageBox::Cancel);
    closed->hide();
    box.setEscapeButton(closed);
    box.exec();  // centred on the parent window by the platform
    // With buttons of one's own, the result of exec() does not identify the button, so the clicked
    // pointer is compared. The box owns the buttons, so the pointers are good only while it lives.
    if (box.clickedButton() == yes) return DialogAnswer::Yes;
    if (box.clickedButton() == no) return DialogAnswer::No;
    return DialogAnswer::Closed;
  }

  std::optional<QString> chooseSaveName(QWidget* parent, const QString& suggested,
                                        const QStringList& fileTypes) override {
    QStringList filters;
    for (const QString& type : fileTypes) filters << fileTypeFilter(type);
    // Goes in as the preselected filter and comes back as the one the user picked; with no types
    // it is just empty.
    QString chosen = filters.value(0);
    // Qt's overwrite question is switched off because the name may still gain an extension below,
    // and Qt would have asked about a different file.
    QString name = QFileDialog::getSaveFileName(parent, saveTitle(fileTypes), suggested,
                                                filters.join(QStringLiteral(";;")), &chosen,
                                                QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    // Any offered extension counts, in any case, not just that of the chosen filter: "a.CSV" stays
    // as typed even under the ".xlsx" filter.
    const bool typed = std::any_of(fileTypes.begin(), fileTypes.end(),
                                   [&](const QString& t) { return name.endsWith(t, Qt::CaseInsensitive); });
    // Both lists share their indexes. With {".xlsx", ".csv"} and the second filter chosen,
    // "report.v2" becomes "report.v2.csv". A filter not found gives -1, which is raised to 0, the
    // first type.
    if (!fileTypes.isEmpty() && !typed) name += fileTypes.value(std::max<qsizetype>(0, filters.indexOf(chosen)));
    return name;
  }

  bool confirmReplace(QWidget* parent, const QString& fileName) override {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(kWindowTitle));
    box.setText(QStringLiteral("%1 파일이 이미 있습니다.\n바꾸시겠습니까?").arg(QDir::toNativeSeparators(fileName)));
    box.setIcon(QMessageBox::Warning);
    QPushButton* yes = box.addButton(QStringLiteral("예"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니요"), QMessageBox::NoRole);
    // Enter alone must not replace a file. No escape button is named, so the box uses its only
    // NoRole button, and Escape or closing also means no.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
  }

  bool askKeepWaiting(QWidget* parent, const QString& question) override {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(kWindowTitle));
    box.setText(question);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("예"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니요"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Escape and the close button count as no, which ends the wait.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
  }

  void showError(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QString::fromUtf8(kWindowTitle), text);
  }

  void showWarning(QWidget* parent, const QString& text) override {
    QMessageBox::warning(parent, QString::fromUtf8(kWindowTitle), text);
  }
};

}  // namespace

std::unique_ptr<Dialogs> makeSystemDialogs() { return std::make_unique<SystemDialogs>(); }

}  // namespace vorn::app
