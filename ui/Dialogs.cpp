#include "ui/Dialogs.h"

#include "ui/DlgChapterRules.h"
#include "ui/DlgFileInfo.h"
#include "ui/DlgProcCtrl.h"
#include "ui/DlgSysSeting.h"

#include <QWidget>

namespace {

QWidget* mainWindowOf(QWidget* parent) { return parent ? parent->window() : nullptr; }

// Shows the single instance of a modeless dialog, making it first when there
// is none; an existing one is shown again as it is.
template <typename Dialog>
void showSingle(QWidget* parent)
{
    Dialog* dialog = Dialog::instance();
    if (!dialog)
        dialog = new Dialog(mainWindowOf(parent));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void showFileInfoDialog(QWidget* parent, const bs::wstring& presetPath)
{
    const FileInfoTexts texts = presetPath.empty() ? fileInfoOfCurrentBook() : fileInfoOf(presetPath);
    CDlgFileInfo dialog(texts, mainWindowOf(parent));
    dialog.exec();
}

void showChapterRulesDialog(QWidget* parent)
{
    CDlgChapterRules dialog(mainWindowOf(parent));
    dialog.exec();
}

void showProgressDialog(QWidget* parent) { showSingle<CDlgProcCtrl>(parent); }

void showSettingsDialog(QWidget* parent) { showSingle<CDlgSysSeting>(parent); }
